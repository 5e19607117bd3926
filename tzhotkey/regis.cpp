// The host's registration: TZHotKeyIn, TZHotKeyOut, and the library's exit.
#include "tzhk.h"

// Gives back what is held of the two text buffers: both unlocked, then both freed.
static void FreeHKBuffers(void) {
    if (buf)
        GlobalUnlock(hbuf);
    if (buf2)
        GlobalUnlock(hbuf2);
    if (hbuf)
        GlobalFree(hbuf);
    if (hbuf2)
        GlobalFree(hbuf2);
    hbuf = hbuf2 = 0;
    buf = buf2 = nullptr;
}

// Takes the two text buffers, locked. Either both are held afterwards or neither.
static void GetHKBuffers(void) {
    hbuf = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HK_BUFSIZE);
    hbuf2 = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, HK_BUFSIZE);
    buf = hbuf ? static_cast<LPSTR>(GlobalLock(hbuf)) : nullptr;
    buf2 = hbuf2 ? static_cast<LPSTR>(GlobalLock(hbuf2)) : nullptr;
    if (!buf || !buf2)
        FreeHKBuffers();
}

HINSTANCE TZHotKeyIn(HWND hWnd, HINSTANCE hInst, HGLOBAL hmatrix, SHORT nPanels) {
    (void)hInst;
    // A row count or block that cannot be copied changes nothing.
    if (!HKBlockHolds(hmatrix, nPanels))
        return 0;

    hWndParent = hWnd;
    hspeed = hmatrix;

    // The buffers of a registration are kept by a repeated one. When they cannot be had the
    // trap still works; only the setup dialog needs them and refuses without.
    if (!hbuf)
        GetHKBuffers();

    int bMade = MakeHotKeyHook(hWnd, nPanels);
    bDoHotKey = 1;
    return bMade ? hInstHK : 0;
}

int TZHotKeyOut(void) {
    // An open setup dialog shows its text in the buffers and writes into the host's block: it
    // ends first, so that nothing of the registration is used after it is given back.
    CancelSetHKDlg();
    FreeHKBuffers();
    RemoveHotKeyHook();
    return 0;
}

int WEP(int bSystemExit) {
    (void)bSystemExit;
    return 1;
}

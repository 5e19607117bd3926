// The capture hook of the setup dialog: while the dialog is open it takes every key event of the
// system and reports each released key, with the modifiers held, to the dialog.
#include "tzhk.h"

int AcceptedKey(WORD wKey) {
    if (wKey >= 1 && wKey <= 57)
        return wKey != VK_SHIFT && wKey != VK_CONTROL && wKey != VK_MENU && wKey != VK_CAPITAL;
    return (wKey >= 'A' && wKey <= 'Z') || (wKey >= VK_NUMPAD0 && wKey <= VK_NUMLOCK);
}

int MakeGetKH(HINSTANCE hInst) {
    lpGetKHProc = GetProcAddress(hInst, "GetKHProc");
    if (!lpGetKHProc)
        return 0;
    lpOldKH = SetWindowsHook(WH_KEYBOARD, lpGetKHProc);
    return 1;
}

LRESULT GetKHProc(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode != HC_ACTION)
        return DefHookProc(nCode, wParam, lParam, &lpOldKH);

    if ((static_cast<DWORD>(lParam) & KF_RELEASE_BIT) && AcceptedKey(wParam)) {
        WORD wFlags = 0;
        if (GetKeyState(VK_SHIFT) < 0)
            wFlags |= HK_SHIFT;
        if (GetKeyState(VK_MENU) < 0)
            wFlags |= HK_ALT;
        if (GetKeyState(VK_CONTROL) < 0)
            wFlags |= HK_CTRL;
        wTmpOtherReqd = wFlags;
        SendMessage(hProgHKDlg, WM_COMMAND, HK_KEYCAPTURED, MAKELPARAM(wParam, wFlags));
    }
    return 1;
}

int RemoveGetKH(void) {
    return UnhookWindowsHook(WH_KEYBOARD, lpGetKHProc) ? 1 : 0;
}

// Globals of the frame, set-up and teardown, the host's two numbers and the hidden window.
#include "frame.h"
#include "tzlapp.h"

#include <cstring>

HINSTANCE hInstTazleApp;
HWND hWndTazleApp;
WORD hInstTazle;
HWND hDlgTazle;
FARPROC lpfnDlg;

HGLOBAL hCmdLine, hDlgName, hSrcPath, hDstPath, hExcludeBuf, hIncludeBuf, hPassword, hZipFile, hLharcFile, hBuf;
LPSTR lpCmdLine, lpDlgName, lpSrcPath, lpDstPath, lpExcludeBuf, lpIncludeBuf, lpPassword, lpZipFile, lpLharcFile, lpBuf;

// Allocates and locks the buffers in table order. FALSE when one cannot be had; what was taken
// stays recorded in the table's globals, so FreeGlobals gives it back.
static BOOL AllocWorkBufs() {
    for (int i = 0; i < nWorkBufs; i++) {
        *aWorkBufs[i].phBuf = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, aWorkBufs[i].wSize);
        if (!*aWorkBufs[i].phBuf)
            return FALSE;
    }
    for (int i = 0; i < nWorkBufs; i++) {
        *aWorkBufs[i].plpBuf = static_cast<LPSTR>(GlobalLock(*aWorkBufs[i].phBuf));
        if (!*aWorkBufs[i].plpBuf)
            return FALSE;
    }
    return TRUE;
}

void SetStartupConfig() {
    std::memcpy(CfgInfo.lpConfig, CfgInfo.lpDefaults, CfgInfo.wSize);
}

WORD ReadHostNumber(LPCSTR lpText) {
    while (*lpText == ' ' || *lpText == '\t') lpText++;
    BOOL bNegative = FALSE;
    if (*lpText == '-' || *lpText == '+') {
        bNegative = *lpText == '-';
        lpText++;
    }
    WORD wValue = 0;  // unsigned, so the low 16 bits are kept however long the number runs
    while (*lpText >= '0' && *lpText <= '9') {
        wValue = static_cast<WORD>(wValue * 10 + (*lpText - '0'));
        lpText++;
    }
    return bNegative ? static_cast<WORD>(0 - wValue) : wValue;
}

void ReadHostNumbers(LPCSTR lpszCmdLine) {
    char szCopy[BUFSIZE];
    int n = 0;
    while (n < BUFSIZE - 1 && lpszCmdLine[n]) {
        szCopy[n] = lpszCmdLine[n];
        n++;
    }
    szCopy[n] = 0;

    // The first number ends at the first blank; the second is everything after that blank.
    LPSTR lpSecond = szCopy + n;
    for (LPSTR p = szCopy; *p; p++) {
        if (*p == ' ') {
            *p = 0;
            lpSecond = p + 1;
            break;
        }
    }
    hInstTazle = ReadHostNumber(szCopy);
    hDlgTazle = ReadHostNumber(lpSecond);
}

int InitializeGlobals(LPSTR lpszCmdLine, HINSTANCE hInstance) {
    hInstTazleApp = hInstance;

    WNDCLASS wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Wnd_TazleApp;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = 0;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = GetStockObject(LTGRAY_BRUSH);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = szAppClass;
    if (!RegisterClass(&wc))
        return -1;

    hWndTazleApp = CreateWindow(szAppClass, szAppClass, 0, 0, 0, 1, 1, 0, 0, hInstTazleApp, nullptr);
    if (!hWndTazleApp)
        return -1;

    if (!AllocWorkBufs())
        return -1;  // lpfnDlg stays null: no dialog runs; teardown gives back what was taken

    LoadString(hInstance, IDS_DLGNAME, lpDlgName, BUFSIZE);
    lpfnDlg = MakeProcInstance(AsFarProc(pfnDlgProc), hInstance);
    SetStartupConfig();

    if (!lpszCmdLine || !*lpszCmdLine) {
        // Not started by the host: there are no paths to work on, so no dialog runs.
        FreeProcInstance(lpfnDlg);
        lpfnDlg = nullptr;
        return -1;
    }

    ReadHostNumbers(lpszCmdLine);
    GETTAZLEPATHS(hSrcPath, hDstPath);
    return 0;
}

int FreeGlobals() {
    for (int i = 0; i < nWorkBufs; i++) {
        if (*aWorkBufs[i].plpBuf) {
            GlobalUnlock(*aWorkBufs[i].phBuf);
            *aWorkBufs[i].plpBuf = nullptr;
        }
    }
    for (int i = 0; i < nWorkBufs; i++) {
        if (*aWorkBufs[i].phBuf) {
            GlobalFree(*aWorkBufs[i].phBuf);
            *aWorkBufs[i].phBuf = 0;
        }
    }
    return 0;
}

LRESULT Wnd_TazleApp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// Entry and life of a front-end: single instance, set-up, the dialog, the archiver run, teardown.
#include "frame.h"

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    if (hPrevInstance)
        return 0;  // already running: the first one goes on undisturbed
    TazleAppInit(hInstance, hPrevInstance, lpszCmdLine, nCmdShow);
    return 0;
}

int TazleAppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    (void)hPrevInstance;
    (void)nCmdShow;
    InitializeGlobals(lpszCmdLine, hInstance);
    if (lpfnDlg) {
        int nResult = DialogBox(hInstance, lpDlgName, hWndTazleApp, lpfnDlg);
        FreeProcInstance(lpfnDlg);
        lpfnDlg = nullptr;
        if (nResult == 1)
            DoApp();
    }
    FreeGlobals();
    if (hWndTazleApp) {
        DestroyWindow(hWndTazleApp);
        hWndTazleApp = 0;
    }
    PostQuitMessage(0);
    return 0;
}

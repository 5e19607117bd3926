// The frame that every front-end links: globals, working buffers and the routines of start-up,
// settings, change of directory and the run-and-report step. Each front-end defines the values
// marked "per front-end" in its own main module.
#pragma once

#include "tzwin.h"

// ---- Globals of the frame ----------------------------------------------------------------------
extern HINSTANCE hInstTazleApp;   // the front-end's own instance
extern HWND hWndTazleApp;         // the hidden window that owns the dialog
extern WORD hInstTazle;           // first number of the command line: the host's instance
extern HWND hDlgTazle;            // second number: the host's dialog window
extern FARPROC lpfnDlg;           // the dialog procedure's instance; null until made

// Working buffers: handle and far pointer; null where a front-end has no such buffer.
extern HGLOBAL hCmdLine, hDlgName, hSrcPath, hDstPath, hExcludeBuf, hIncludeBuf, hPassword, hZipFile,
    hLharcFile, hBuf;
extern LPSTR lpCmdLine, lpDlgName, lpSrcPath, lpDstPath, lpExcludeBuf, lpIncludeBuf, lpPassword, lpZipFile,
    lpLharcFile, lpBuf;

inline constexpr int BUFSIZE = 128;      // a path or command: 127 characters and the zero
inline constexpr int PASSWORDSIZE = 32;
inline constexpr int FIELDLIMIT = 20;    // edit fields are read with this limit (19 characters)

// One working buffer of a front-end, in the order of allocation.
struct WORKBUF {
    HGLOBAL* phBuf;
    LPSTR* plpBuf;
    WORD wSize;
};

// ---- Per front-end -----------------------------------------------------------------------------
extern const char szAppClass[];          // window class name and window title
extern const WORKBUF aWorkBufs[];        // the front-end's buffers in table order
extern const int nWorkBufs;
extern const DLGPROC pfnDlgProc;        // the front-end's dialog procedure (Dlg_PKZip, ...)
void SetStartupConfig();                 // Config to its start-up values
int DoApp();

// ---- Routines of the frame ---------------------------------------------------------------------
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
int TazleAppInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
int InitializeGlobals(LPSTR lpszCmdLine, HINSTANCE hInstance);
int FreeGlobals();
LRESULT Wnd_TazleApp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
int win_chdir(LPCSTR lpPath);
int LoadConfig();
int SaveConfig();

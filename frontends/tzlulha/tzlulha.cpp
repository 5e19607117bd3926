// TZLULHA, the UNLHARC front-end: its globals and the values the frame takes from it. The entry
// point and the window procedure are the frame's (WinMain, Wnd_TazleApp).
#include "tzlulha.h"

config Config;

namespace {

const config CfgDefaults = {0};

}  // namespace

const CONFIGINFO CfgInfo = {"\\", "tzlulha.cfg", &Config, &CfgDefaults, sizeof(config)};

const char szAppClass[] = "TzlUnlharc";

const WORKBUF aWorkBufs[] = {
    {&hCmdLine, &lpCmdLine, BUFSIZE}, {&hDlgName, &lpDlgName, BUFSIZE},     {&hSrcPath, &lpSrcPath, BUFSIZE},
    {&hDstPath, &lpDstPath, BUFSIZE}, {&hLharcFile, &lpLharcFile, BUFSIZE}, {&hBuf, &lpBuf, BUFSIZE},
};
const int nWorkBufs = sizeof(aWorkBufs) / sizeof(aWorkBufs[0]);

const DLGPROC pfnDlgProc = Dlg_UnLharc;

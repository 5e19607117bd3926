// TZLLHA, the LHARC front-end: its globals and the values the frame takes from it. The entry
// point and the window procedure are the frame's (WinMain, Wnd_TazleApp).
#include "tzllha.h"

config Config;

namespace {

const config CfgDefaults = {0, 0, IDC_LHA_ADD};

}  // namespace

const CONFIGINFO CfgInfo = {"\\", "tzllha.cfg", &Config, &CfgDefaults, sizeof(config)};

const char szAppClass[] = "TzlLharc";

const WORKBUF aWorkBufs[] = {
    {&hCmdLine, &lpCmdLine, BUFSIZE}, {&hDlgName, &lpDlgName, BUFSIZE},     {&hSrcPath, &lpSrcPath, BUFSIZE},
    {&hDstPath, &lpDstPath, BUFSIZE}, {&hLharcFile, &lpLharcFile, BUFSIZE}, {&hBuf, &lpBuf, BUFSIZE},
};
const int nWorkBufs = sizeof(aWorkBufs) / sizeof(aWorkBufs[0]);

const DLGPROC pfnDlgProc = Dlg_Lharc;

// TZLPKUZ, the PKUNZIP front-end: its globals and the values the frame takes from it. The entry
// point and the window procedure are the frame's (WinMain, Wnd_TazleApp).
#include "tzlpkuz.h"

config Config;

namespace {

const config CfgDefaults = {0, 0, 0, 0};

}  // namespace

const CONFIGINFO CfgInfo = {"\\tzlcfg\\", "tzlpkuz.cfg", &Config, &CfgDefaults, sizeof(config)};

const char szAppClass[] = "TzlPKUnZip";

const WORKBUF aWorkBufs[] = {
    {&hCmdLine, &lpCmdLine, BUFSIZE}, {&hDlgName, &lpDlgName, BUFSIZE},        {&hSrcPath, &lpSrcPath, BUFSIZE},
    {&hDstPath, &lpDstPath, BUFSIZE}, {&hPassword, &lpPassword, PASSWORDSIZE}, {&hZipFile, &lpZipFile, BUFSIZE},
    {&hBuf, &lpBuf, BUFSIZE},
};
const int nWorkBufs = sizeof(aWorkBufs) / sizeof(aWorkBufs[0]);

const DLGPROC pfnDlgProc = DLG_PKUNZIP;

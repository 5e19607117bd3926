// TZLPKZ's own values for the frame: class name, working buffers, dialog procedure and settings.
#include "tzlpkz.h"

// Supplies the tables and pointers through which shared code reaches this program's buffers,
// dialog and settings.
const char szAppClass[] = "TzlPKZip";

const WORKBUF aWorkBufs[] = {
    {&hCmdLine, &lpCmdLine, BUFSIZE},
    {&hDlgName, &lpDlgName, BUFSIZE},
    {&hSrcPath, &lpSrcPath, BUFSIZE},
    {&hDstPath, &lpDstPath, BUFSIZE},
    {&hExcludeBuf, &lpExcludeBuf, BUFSIZE},
    {&hIncludeBuf, &lpIncludeBuf, BUFSIZE},
    {&hPassword, &lpPassword, PASSWORDSIZE},
    {&hZipFile, &lpZipFile, BUFSIZE},
    {&hBuf, &lpBuf, BUFSIZE},
};
const int nWorkBufs = sizeof(aWorkBufs) / sizeof(aWorkBufs[0]);

const DLGPROC pfnDlgProc = Dlg_PKZip;

config Config;
// Positional, in the record's field order. Left unchanged, these values make BuildZipCmd start the
// command with "pkzip -a -k ".
static const config CfgDefaults = {0, 0, IDC_ADD, IDC_KEEPDATE, IDC_DEFAULT, 0};
const CONFIGINFO CfgInfo = {"\\", "tzlpkz.cfg", &Config, &CfgDefaults, sizeof(config)};

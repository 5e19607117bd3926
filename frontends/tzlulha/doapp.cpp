// The LHARC extract command: built from the settings, the paths and the archive name.
#include "tzlulha.h"

int BuildUnlharcCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpSrc, LPCSTR lpDst, LPCSTR lpArchive)
{
    if (lpSrc[0] == 0) {
        lpCmd[0] = 0;
        return CMD_NOSOURCE;
    }
    CmdStart(lpCmd, "lharc e ");
    if (lpCfg->ulh_dirs)
        CmdAppend(lpCmd, "/r ");
    CmdAppend(lpCmd, "-x ");
    CmdAppend(lpCmd, "-p ");
    CmdAppend(lpCmd, lpSrc);
    if (lpSrc[lstrlen(lpSrc) - 1] != '\\')
        CmdAppend(lpCmd, "\\");
    CmdAppend(lpCmd, lpArchive);
    CmdAppend(lpCmd, " ");
    CmdAppend(lpCmd, lpDst);
    CmdAppend(lpCmd, "\\");   // always, even after a root's backslash
    if (CmdOverflow()) {
        lpCmd[0] = 0;
        return CMD_TOOLONG;
    }
    return CMD_OK;
}

int DoApp()
{
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildUnlharcCmd(lpCmdLine, &Config, lpSrcPath, lpDstPath, lpLharcFile));
}

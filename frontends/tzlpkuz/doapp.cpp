// The PKUNZIP command: built from the settings, the paths, the archive name and the password.
#include "tzlpkuz.h"

int BuildUnzipCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpSrc, LPCSTR lpDst, LPCSTR lpZip, LPCSTR lpPass)
{
    if (lpSrc[0] == 0) {
        lpCmd[0] = 0;
        return CMD_NOSOURCE;
    }
    CmdStart(lpCmd, "pkunzip ");
    if (lpCfg->pku_dirs)
        CmdAppend(lpCmd, "-d ");
    if (lpCfg->pku_newer)
        CmdAppend(lpCmd, "-n ");
    if (lpCfg->pku_overwrite)
        CmdAppend(lpCmd, "-o ");
    if (lpCfg->pku_unscramble && lpPass[0] != 0) {
        CmdAppend(lpCmd, "-s");
        CmdAppendPassword(lpCmd, lpPass);
        CmdAppend(lpCmd, " ");
    }
    CmdAppend(lpCmd, lpSrc);
    if (lpSrc[lstrlen(lpSrc) - 1] != '\\')
        CmdAppend(lpCmd, "\\");
    CmdAppend(lpCmd, lpZip);
    CmdAppend(lpCmd, " ");
    CmdAppend(lpCmd, lpDst);
    if (CmdOverflow()) {
        lpCmd[0] = 0;
        return CMD_TOOLONG;
    }
    return CMD_OK;
}

int DoApp()
{
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildUnzipCmd(lpCmdLine, &Config, lpSrcPath, lpDstPath, lpZipFile, lpPassword));
}

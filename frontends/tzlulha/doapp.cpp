// The LHARC extract command: built from the settings, the paths and the archive name.
#include "tzlulha.h"

int BuildUnlharcCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpSrc, LPCSTR lpDst, LPCSTR lpArchive) {
    if (lpSrc[0] == 0)
        return CmdRefuse(lpCmd, CMD_NOSOURCE);
    CmdStart(lpCmd, "lharc e ");
    if (lpCfg->ulh_dirs)
        CmdAppend(lpCmd, "/r ");
    CmdAppend(lpCmd, "-x ");
    CmdAppend(lpCmd, "-p ");
    CmdAppendDir(lpCmd, lpSrc);
    CmdAppend(lpCmd, lpArchive);
    CmdAppend(lpCmd, " ");
    CmdAppend(lpCmd, lpDst);
    CmdAppend(lpCmd, "\\");  // always, even after a root's backslash
    return CmdFinish(lpCmd);
}

int DoApp() {
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildUnlharcCmd(lpCmdLine, &Config, lpSrcPath, lpDstPath, lpLharcFile));
}

// The PKUNZIP command: built from the settings, the paths, the archive name and the password.
#include "tzlpkuz.h"

int BuildUnzipCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpSrc, LPCSTR lpDst, LPCSTR lpZip, LPCSTR lpPass) {
    if (lpSrc[0] == 0)
        return CmdRefuse(lpCmd, CMD_NOSOURCE);
    if (lpCfg->pku_unscramble && HasBlank(lpPass))
        return CmdRefuse(lpCmd, CMD_PASSBLANK);
    CmdStart(lpCmd, "pkunzip ");
    if (lpCfg->pku_dirs)
        CmdAppend(lpCmd, "-d ");
    if (lpCfg->pku_newer)
        CmdAppend(lpCmd, "-n ");
    if (lpCfg->pku_overwrite)
        CmdAppend(lpCmd, "-o ");
    if (lpCfg->pku_unscramble && lpPass[0] != 0)
        CmdAppendPasswordSwitch(lpCmd, lpPass);
    CmdAppendDir(lpCmd, lpSrc);
    CmdAppend(lpCmd, lpZip);
    CmdAppend(lpCmd, " ");
    CmdAppend(lpCmd, lpDst);
    return CmdFinish(lpCmd);
}

int DoApp() {
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildUnzipCmd(lpCmdLine, &Config, lpSrcPath, lpDstPath, lpZipFile, lpPassword));
}

// The PKZIP command: built from the choices, the paths and the masks, then started.
#include "tzlpkz.h"

int BuildZipCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpDst, LPCSTR lpZip, LPCSTR lpPass, LPCSTR lpExclude,
                LPCSTR lpInclude) {
    if (lpDst[0] == 0)
        return CmdRefuse(lpCmd, CMD_NODEST);
    if (lpCfg->pkz_scramble && HasBlank(lpPass))
        return CmdRefuse(lpCmd, CMD_PASSBLANK);
    CmdStart(lpCmd, "pkzip ");
    if (lpCfg->pkz_path)
        CmdAppend(lpCmd, "-p ");
    if (lpCfg->pkz_recur)
        CmdAppend(lpCmd, "-r ");

    switch (lpCfg->pkz_files) {
        case IDC_ADD:
            CmdAppend(lpCmd, "-a ");
            break;
        case IDC_ADDCHANGED:
            CmdAppend(lpCmd, "-i ");
            break;
        case IDC_UPDATE:
            CmdAppend(lpCmd, "-u ");
            break;
        default:
            break;
    }
    switch (lpCfg->pkz_date) {
        case IDC_KEEPDATE:
            CmdAppend(lpCmd, "-k ");
            break;
        case IDC_LATESTDATE:
            CmdAppend(lpCmd, "-o ");
            break;
        default:
            break;  // Today, or none of the ids: no switch
    }
    switch (lpCfg->pkz_comp) {
        case IDC_FAST:
            CmdAppend(lpCmd, "-es ");
            break;
        case IDC_MAXIMAL:
            CmdAppend(lpCmd, "-ex ");
            break;
        default:
            break;  // Default, or none of the ids: no switch
    }

    if (*lpExclude)
        CmdAppend(lpCmd, lpExclude);
    if (lpCfg->pkz_scramble && *lpPass)
        CmdAppendPasswordSwitch(lpCmd, lpPass);

    // The archive in the destination directory.
    CmdAppendDir(lpCmd, lpDst);
    CmdAppend(lpCmd, lpZip);
    CmdAppend(lpCmd, " ");

    if (*lpInclude) {
        CmdAppend(lpCmd, lpInclude);
        CmdAppend(lpCmd, " ");
    }
    return CmdFinish(lpCmd);
}

int DoApp() {
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildZipCmd(lpCmdLine, &Config, lpDstPath, lpZipFile, lpPassword, lpExcludeBuf, lpIncludeBuf));
}

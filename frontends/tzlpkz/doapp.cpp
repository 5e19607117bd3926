// The PKZIP command: built from the choices, the paths and the masks, then started.
#include "tzlpkz.h"

int BuildZipCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpDst, LPCSTR lpZip, LPCSTR lpPass, LPCSTR lpExclude,
                LPCSTR lpInclude)
{
    if (lpDst[0] == 0) {
        lpCmd[0] = 0;
        return CMD_NODEST;
    }
    CmdStart(lpCmd, "pkzip ");
    if (lpCfg->pkz_path)
        CmdAppend(lpCmd, "-p ");
    if (lpCfg->pkz_recur)
        CmdAppend(lpCmd, "-r ");

    switch (lpCfg->pkz_files) {
    case IDC_ADD: CmdAppend(lpCmd, "-a "); break;
    case IDC_ADDCHANGED: CmdAppend(lpCmd, "-i "); break;
    case IDC_UPDATE: CmdAppend(lpCmd, "-u "); break;
    default: break;
    }
    switch (lpCfg->pkz_date) {
    case IDC_KEEPDATE: CmdAppend(lpCmd, "-k "); break;
    case IDC_LATESTDATE: CmdAppend(lpCmd, "-o "); break;
    default: break;   // Today, or none of the ids: no switch
    }
    switch (lpCfg->pkz_comp) {
    case IDC_FAST: CmdAppend(lpCmd, "-es "); break;
    case IDC_MAXIMAL: CmdAppend(lpCmd, "-ex "); break;
    default: break;   // Default, or none of the ids: no switch
    }

    if (*lpExclude)
        CmdAppend(lpCmd, lpExclude);
    if (lpCfg->pkz_scramble && *lpPass) {
        CmdAppend(lpCmd, "-s");
        CmdAppendPassword(lpCmd, lpPass);
        CmdAppend(lpCmd, " ");
    }

    // The archive in the destination directory.
    CmdAppend(lpCmd, lpDst);
    if (lpDst[lstrlen(lpDst) - 1] != '\\')
        CmdAppend(lpCmd, "\\");
    CmdAppend(lpCmd, lpZip);
    CmdAppend(lpCmd, " ");

    if (*lpInclude) {
        CmdAppend(lpCmd, lpInclude);
        CmdAppend(lpCmd, " ");
    }

    if (CmdOverflow()) {
        lpCmd[0] = 0;
        return CMD_TOOLONG;
    }
    return CMD_OK;
}

int DoApp()
{
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildZipCmd(lpCmdLine, &Config, lpDstPath, lpZipFile, lpPassword, lpExcludeBuf, lpIncludeBuf));
}

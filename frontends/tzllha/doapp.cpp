// The LHARC command: built from the settings, the destination path and the archive name. The
// archiver runs in the source directory, which the command does not name.
#include "tzllha.h"

namespace {

// The mode word of a files mode; none for a value outside the radio group.
LPCSTR ModeWord(SHORT nFiles) {
    switch (nFiles) {
        case IDC_LHA_ADD:
            return "a ";
        case IDC_LHA_FRESHEN:
            return "f ";
        case IDC_LHA_UPDATE:
            return "u ";
        case IDC_LHA_MOVE:
            return "m ";
        default:
            return "";
    }
}

}  // namespace

int BuildLharcCmd(LPSTR lpCmd, const config* lpCfg, LPCSTR lpDst, LPCSTR lpArchive) {
    if (lpDst[0] == 0)
        return CmdRefuse(lpCmd, CMD_NODEST);
    // lha_selfx is kept with the settings but takes no part in the command.
    CmdStart(lpCmd, "lharc ");
    CmdAppend(lpCmd, ModeWord(lpCfg->lha_files));
    if (lpCfg->lha_recur)
        CmdAppend(lpCmd, "/r ");
    CmdAppendDir(lpCmd, lpDst);
    CmdAppend(lpCmd, lpArchive);
    CmdAppend(lpCmd, " ");
    return CmdFinish(lpCmd);
}

int DoApp() {
    win_chdir(lpSrcPath);
    return RunBuiltCmd(BuildLharcCmd(lpCmdLine, &Config, lpDstPath, lpLharcFile));
}

// The end of every DoApp: start the command and report a start that failed, or say why the
// command was refused.
#include "frame.h"

#include <cstring>

void FormatRunFailure(LPSTR lpMsg, int cbMsg, LPCSTR lpCmd, int iPass, int cbPass) {
    if (cbMsg <= 0)
        return;
    // The shown copy hides the password; the command that was tried stays as it is.
    char szShown[BUFSIZE];
    int n = 0;
    while (n < BUFSIZE - 1 && lpCmd[n]) {
        szShown[n] = (iPass >= 0 && n >= iPass && n < iPass + cbPass) ? '*' : lpCmd[n];
        n++;
    }
    szShown[n] = 0;
    wsnprintf(lpMsg, cbMsg, szRunFailed, szShown);
}

int RunAndReport() {
    WORD wResult = static_cast<WORD>(WinExec(lpCmdLine, SW_SHOW));
    if (wResult >= 32)
        return 0;
    // "Could NOT run file " and a command of up to 127 characters: more than the 128-byte
    // scratch buffer holds, so the message has a buffer of its own that holds all of it.
    char szMsg[MSGBUFSIZE];
    FormatRunFailure(szMsg, MSGBUFSIZE, lpCmdLine, iCmdPassword, cbCmdPassword);
    MessageBox(0, szMsg, szMsgCaption, MB_OK);
    return -1;
}

int ReportCmdRefused(int nBuilt) {
    LPCSTR lpText = szCmdTooLong;
    if (nBuilt == CMD_NOSOURCE)
        lpText = szNoSource;
    else if (nBuilt == CMD_NODEST)
        lpText = szNoDest;
    else if (nBuilt == CMD_PASSBLANK)
        lpText = szPassBlank;
    MessageBox(0, lpText, szMsgCaption, MB_OK);
    return -1;
}

int RunBuiltCmd(int nBuilt) {
    return nBuilt == CMD_OK ? RunAndReport() : ReportCmdRefused(nBuilt);
}

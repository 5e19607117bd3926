// Bounded building of the archiver's command: a piece that does not fit whole is refused, and
// the refusal is remembered until the next command is started.
#include "frame.h"

#include <cstring>

// Pieces of a command go into the caller's buffer through CmdAppend, which shares one refusal
// mark, so only one command can be built at a time. CmdStart must come first and CmdFinish last.
// As a refusal sticks, a builder may ignore the results in between.
static BOOL bCmdOverflow;
int iCmdPassword = -1;
int cbCmdPassword;

BOOL TextAppend(LPSTR lpDst, int cbDst, LPCSTR lpSrc) {
    std::size_t cbUsed = std::strlen(lpDst);
    std::size_t cbAdd = std::strlen(lpSrc);
    if (cbDst <= 0 || cbUsed + cbAdd + 1 > static_cast<std::size_t>(cbDst))
        return FALSE;
    std::memcpy(lpDst + cbUsed, lpSrc, cbAdd + 1);
    return TRUE;
}

void CmdStart(LPSTR lpDst, LPCSTR lpSrc) {
    bCmdOverflow = FALSE;
    iCmdPassword = -1;
    cbCmdPassword = 0;
    lpDst[0] = 0;
    CmdAppend(lpDst, lpSrc);
}

BOOL CmdAppend(LPSTR lpDst, LPCSTR lpSrc) {
    if (bCmdOverflow || !TextAppend(lpDst, BUFSIZE, lpSrc)) {
        bCmdOverflow = TRUE;
        return FALSE;
    }
    return TRUE;
}

BOOL CmdAppendPassword(LPSTR lpDst, LPCSTR lpPass) {
    int iAt = static_cast<int>(std::strlen(lpDst));
    if (!CmdAppend(lpDst, lpPass))
        return FALSE;
    iCmdPassword = iAt;
    cbCmdPassword = static_cast<int>(std::strlen(lpPass));
    return TRUE;
}

BOOL CmdOverflow() {
    return bCmdOverflow;
}

BOOL CmdAppendDir(LPSTR lpDst, LPCSTR lpDir) {
    std::size_t cbDir = std::strlen(lpDir);
    if (cbDir == 0)
        return TRUE;
    if (!CmdAppend(lpDst, lpDir))
        return FALSE;
    return lpDir[cbDir - 1] == '\\' ? TRUE : CmdAppend(lpDst, "\\");
}

BOOL CmdAppendPasswordSwitch(LPSTR lpDst, LPCSTR lpPass) {
    CmdAppend(lpDst, "-s");
    CmdAppendPassword(lpDst, lpPass);
    return CmdAppend(lpDst, " ");
}

int CmdRefuse(LPSTR lpDst, int nRefusal) {
    lpDst[0] = 0;
    return nRefusal;
}

BOOL HasBlank(LPCSTR lpText) {
    return std::strchr(lpText, ' ') != nullptr;
}

int CmdFinish(LPSTR lpDst) {
    if (!CmdOverflow())
        return CMD_OK;
    lpDst[0] = 0;
    return CMD_TOOLONG;
}

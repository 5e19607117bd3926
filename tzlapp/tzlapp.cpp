// The path link library: four pointers shared by every task that uses the library, and the join
// of head and tail into a front-end's block.
#include "tzlapp.h"

// The host's texts; null until the first SETTAZLEPATHS (the library's data starts zeroed).
static LPCSTR lpSrcTail;
static LPCSTR lpDstTail;
static LPCSTR lpSrcHead;
static LPCSTR lpDstHead;

// Copies as much of lpText as still fits behind the first `used` bytes of a block of cbBlock bytes,
// keeping room for the zero; returns the new length.
static DWORD AppendCut(LPSTR lpBlock, DWORD cbBlock, DWORD used, LPCSTR lpText) {
    if (!lpText)
        return used;
    while (*lpText && used + 1 < cbBlock) lpBlock[used++] = *lpText++;
    lpBlock[used] = 0;
    return used;
}

// Writes head and tail into the block, cut at its size. A block that cannot be locked is left.
static void JoinInto(HGLOBAL hBlock, LPCSTR lpHead, LPCSTR lpTail) {
    LPSTR lpBlock = static_cast<LPSTR>(GlobalLock(hBlock));
    if (!lpBlock)
        return;
    DWORD cbBlock = GlobalSize(hBlock);
    if (cbBlock > 0) {
        lpBlock[0] = 0;
        DWORD used = AppendCut(lpBlock, cbBlock, 0, lpHead);
        AppendCut(lpBlock, cbBlock, used, lpTail);
    }
    GlobalUnlock(hBlock);
}

WORD GETTAZLEPATHS(HGLOBAL hSrcPath, HGLOBAL hDstPath) {
    JoinInto(hSrcPath, lpSrcHead, lpSrcTail);
    JoinInto(hDstPath, lpDstHead, lpDstTail);
    return 0;
}

WORD SETTAZLEPATHS(LPCSTR lpNewSrcTail, LPCSTR lpNewDstTail, LPCSTR lpNewSrcHead, LPCSTR lpNewDstHead) {
    lpSrcTail = lpNewSrcTail;
    lpDstTail = lpNewDstTail;
    lpSrcHead = lpNewSrcHead;
    lpDstHead = lpNewDstHead;
    return 0;
}

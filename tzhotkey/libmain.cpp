// Library state and start-up.
#include <bit>
#include <cstring>

#include "tzhk.h"

HINSTANCE hInstHK;
HWND hWndParent;
HGLOBAL hspeed;
WORD wCNum;
WORD hotmatrix[HK_MAXROWS][HK_ENTRIES][HK_WORDS];
HKINDEX hotindex;
WORD bHotOn;
WORD bDoHotKey;
FARPROC lpfnHook;
FARPROC lpfnOldHook;
WORD wUser;
WORD wVButton;
HGLOBAL hbuf, hbuf2;
LPSTR buf, buf2;

WORD wCustom;
WORD wTmpHotKey;
WORD wTmpOtherReqd;
HWND hProgHKDlg;
WORD bInSetHK;
FARPROC lpGetKHProc;
FARPROC lpOldKH;

static_assert(sizeof(hotmatrix) == HK_MAXROWS * HK_ROWBYTES);
// The block is copied as it lies: its words are low byte first, as the copy's are here.
static_assert(std::endian::native == std::endian::little);

int LibMain(HINSTANCE hModule, WORD wDataSeg, WORD cbHeapSize, LPSTR lpszCmdLine) {
    (void)wDataSeg;
    (void)lpszCmdLine;
    hInstHK = hModule;
    if (cbHeapSize != 0)
        UnlockSegment(static_cast<UINT>(-1));
    return 1;
}

int HKBlockHolds(HGLOBAL h, int nRows) {
    if (nRows < 0 || nRows > HK_MAXROWS)
        return 0;
    if (nRows == 0)
        return 1;
    return GlobalSize(h) >= static_cast<DWORD>(nRows) * HK_ROWBYTES;
}

enum class CopyTo { Matrix, Block };

// Copies nRows rows between the start of block h and hotmatrix, the block locked for the copy only.
static int CopyRows(HGLOBAL h, int nRows, CopyTo to) {
    if (!HKBlockHolds(h, nRows))
        return 0;
    if (nRows == 0)
        return 1;
    void* lpBlock = GlobalLock(h);
    if (!lpBlock)
        return 0;
    const std::size_t cb = static_cast<std::size_t>(nRows) * HK_ROWBYTES;
    if (to == CopyTo::Matrix)
        std::memcpy(hotmatrix, lpBlock, cb);
    else
        std::memcpy(lpBlock, hotmatrix, cb);
    GlobalUnlock(h);
    return 1;
}

int HKCopyFromBlock(HGLOBAL h, int nRows) {
    if (!CopyRows(h, nRows, CopyTo::Matrix))
        return 0;
    IndexHotKeys(hotmatrix, &hotindex);
    return 1;
}

int HKCopyToBlock(HGLOBAL h, int nRows) {
    // The copy has been edited: the trap takes the edit whether or not the block takes it too.
    IndexHotKeys(hotmatrix, &hotindex);
    return CopyRows(h, nRows, CopyTo::Block);
}

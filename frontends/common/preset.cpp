// The archive name preset from the host's file list.
#include "preset.h"

#include "frame.h"

namespace {

const char szNoArchive[] = "tmp";

// Copies the text of item wIndex into lpBuf, at most BUFSIZE - 1 characters. A longer item (the
// host should hold none) is read into a block of its own size and its head kept, so that nothing is
// written past lpBuf. FALSE when the text cannot be had.
BOOL GetItemText(HWND hList, WPARAM wIndex) {
    LONG lLen = static_cast<LONG>(SendMessage(hList, LB_GETTEXTLEN, wIndex, 0));
    if (lLen < 0)
        return FALSE;
    if (lLen < BUFSIZE) {
        if (static_cast<LONG>(SendMessage(hList, LB_GETTEXT, wIndex, reinterpret_cast<LPARAM>(lpBuf))) < 0)
            return FALSE;
        lpBuf[BUFSIZE - 1] = 0;
        return TRUE;
    }

    HGLOBAL hItem = GlobalAlloc(GHND, static_cast<DWORD>(lLen) + 1);
    if (hItem == 0)
        return FALSE;
    BOOL bOk = FALSE;
    LPSTR lpItem = static_cast<LPSTR>(GlobalLock(hItem));
    if (lpItem != nullptr) {
        if (static_cast<LONG>(SendMessage(hList, LB_GETTEXT, wIndex, reinterpret_cast<LPARAM>(lpItem))) >= 0) {
            int i;
            for (i = 0; i < BUFSIZE - 1 && lpItem[i] != 0; i++) lpBuf[i] = lpItem[i];
            lpBuf[i] = 0;
            bOk = TRUE;
        }
        GlobalUnlock(hItem);
    }
    GlobalFree(hItem);
    return bOk;
}

// The text of the selected item with the lowest index into lpBuf; FALSE when none reads as selected.
BOOL GetFirstSelected(HWND hList) {
    // The count is a 32-bit value; a list with one selection answers LB_ERR, which is not zero.
    if (static_cast<LONG>(static_cast<DWORD>(SendMessage(hList, LB_GETSELCOUNT, 0, 0))) == 0)
        return FALSE;

    for (DWORD dwIndex = 0; dwIndex <= 0xFFFF; dwIndex++) {
        WPARAM wIndex = static_cast<WPARAM>(dwIndex);
        SHORT nSel = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(SendMessage(hList, LB_GETSEL, wIndex, 0))));
        if (nSel < 0)
            return FALSE;  // past the last item
        if (nSel > 0)
            return GetItemText(hList, wIndex);
    }
    return FALSE;
}

}  // namespace

void CutArchiveName(LPSTR lpName) {
    int i;
    for (i = 0; i < ARCNAMELEN && lpName[i] != 0 && lpName[i] != '\t'; i++)
        ;
    lpName[i] = 0;
    AnsiUpper(lpName);
}

void PresetArchiveName(LPSTR lpTarget) {
    HWND hList = GetDlgItem(hDlgTazle, IDC_HOSTFILES);
    if (hList == 0 || !GetFirstSelected(hList)) {
        lstrcpy(lpTarget, szNoArchive);
        return;
    }
    CutArchiveName(lpBuf);
    lstrcpy(lpTarget, lpBuf);
}

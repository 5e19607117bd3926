// What the dialog procedures of the front-ends share.
#include "frame.h"

void ToggleCheck(HWND hDlg, int nId, SHORT* pnField) {
    *pnField = *pnField == 0 ? 1 : 0;
    CheckDlgButton(hDlg, nId, static_cast<UINT>(*pnField));
}

void ReadFieldOnKillFocus(HWND hDlg, int nId, LPARAM lParam, LPSTR lpDst) {
    if (HIWORD(static_cast<std::uintptr_t>(lParam)) == EN_KILLFOCUS)
        GetDlgItemText(hDlg, nId, lpDst, FIELDLIMIT);
}

void RefuseAtOk(HWND hDlg, int nId, LPCSTR lpText) {
    MessageBox(hDlg, lpText, szMsgCaption, MB_OK);
    SetFocus(GetDlgItem(hDlg, nId));
}

BOOL FieldTextFits(HWND hDlg, int nId) {
    // The whole length, not what a read of FIELDLIMIT bytes would keep of it.
    return static_cast<LONG>(SendDlgItemMessage(hDlg, nId, WM_GETTEXTLENGTH, 0, 0)) <= FIELDLIMIT - 1;
}

BOOL PasswordFits(HWND hDlg, int nId) {
    if (FieldTextFits(hDlg, nId))
        return TRUE;
    RefuseAtOk(hDlg, nId, szPassTooLong);
    return FALSE;
}

BOOL ArchiveNameFits(HWND hDlg, int nId) {
    GetDlgItemText(hDlg, nId, lpBuf, BUFSIZE);
    LPCSTR lpText = nullptr;
    if (HasBlank(lpBuf))
        lpText = szNameBlank;
    else if (!FieldTextFits(hDlg, nId))
        lpText = szNameTooLong;
    if (lpText == nullptr)
        return TRUE;
    RefuseAtOk(hDlg, nId, lpText);
    return FALSE;
}

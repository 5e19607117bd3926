// What the dialog procedures of the front-ends share.
#include "frame.h"

void ToggleCheck(HWND hDlg, int nId, SHORT* pnField)
{
    *pnField = *pnField == 0 ? 1 : 0;
    CheckDlgButton(hDlg, nId, static_cast<UINT>(*pnField));
}

void ReadFieldOnKillFocus(HWND hDlg, int nId, LPARAM lParam, LPSTR lpDst)
{
    if (HIWORD(static_cast<std::uintptr_t>(lParam)) == EN_KILLFOCUS)
        GetDlgItemText(hDlg, nId, lpDst, FIELDLIMIT);
}

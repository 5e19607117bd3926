// What the dialog procedures of the front-ends share.
#include "frame.h"

void ToggleCheck(HWND hDlg, int nId, SHORT* pnField)
{
    *pnField = *pnField == 0 ? 1 : 0;
    CheckDlgButton(hDlg, nId, static_cast<UINT>(*pnField));
}

// The setup dialog in which the user programs one hot key by pressing it, and the hot key text.
#include "tzhk.h"

// The entry the dialog edits: entry wCustom of row wUser - 1. Null when that is not a place in
// the rows in force (wUser is shared with the trap, which stores its matches there).
static WORD* EditedEntry(void) {
    if (wUser < 1 || wUser > wCNum || wCustom >= HK_ENTRIES)
        return nullptr;
    return hotmatrix[wUser - 1][wCustom];
}

static void ShowHotKey(HWND hDlg) {
    if (!buf || !buf2)
        return;
    BuildHKString(buf2, wTmpHotKey, wTmpOtherReqd, hInstHK);
    SetDlgItemText(hDlg, IDC_HOTKEYTEXT, buf2);
}

// Ends dialog hDlg with nResult, the capture hook removed. Only once: a dialog already ended
// (by TZHotKeyOut) keeps the result it was given.
static void EndSetHKDlg(HWND hDlg, int nResult) {
    if (hDlg != hProgHKDlg)
        return;
    RemoveGetKH();
    hProgHKDlg = 0;
    EndDialog(hDlg, nResult);
}

void CancelSetHKDlg(void) {
    if (hProgHKDlg)
        EndSetHKDlg(hProgHKDlg, 0);
}

int DoSetHK(HWND hWnd, WORD user, WORD custom, HGLOBAL hmatrix, SHORT nPanels) {
    int nResult;

    // A second dialog while one is open would share its entry, its copy and its capture hook:
    // refused with the result of a Cancel, since nothing is programmed and nothing changes.
    if (bInSetHK)
        return 0;
    // Refused, with nothing changed: outside a registration (no text buffers), a row or an entry
    // outside the block's rows, or a row count or block that cannot be copied.
    if (!buf || !buf2)
        return -1;
    if (user < 1 || user > nPanels || custom >= HK_ENTRIES)
        return -1;
    if (!HKCopyFromBlock(hmatrix, nPanels))
        return -1;

    hspeed = hmatrix;
    wCNum = static_cast<WORD>(nPanels);
    wUser = user;
    wCustom = custom;

    FARPROC lpfnDlg = GetProcAddress(hInstHK, "SetHKDlg");
    if (!lpfnDlg)
        return -1;
    bInSetHK = 1;
    nResult = DialogBox(hInstHK, "PROGHOT", hWnd, lpfnDlg);
    bInSetHK = 0;
    hProgHKDlg = 0;
    return nResult;
}

BOOL SetHKDlg(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    WORD* lpEntry;

    switch (message) {
        case WM_INITDIALOG:
            lpEntry = EditedEntry();
            wTmpHotKey = lpEntry ? lpEntry[HK_KEY] : 0;
            wTmpOtherReqd = lpEntry ? lpEntry[HK_FLAGS] : 0;
            ShowHotKey(hDlg);
            hProgHKDlg = hDlg;
            MakeGetKH(hInstHK);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    // An OK still queued when TZHotKeyOut ended the dialog writes nothing.
                    if (hDlg != hProgHKDlg)
                        return TRUE;
                    lpEntry = EditedEntry();
                    if (!lpEntry) {
                        EndSetHKDlg(hDlg, 0);
                        return TRUE;
                    }
                    lpEntry[HK_KEY] = wTmpHotKey;
                    lpEntry[HK_FLAGS] = wTmpOtherReqd;
                    EndSetHKDlg(hDlg, HKCopyToBlock(hspeed, wCNum) ? 1 : 0);
                    return TRUE;

                case IDCANCEL:
                    EndSetHKDlg(hDlg, 0);
                    return TRUE;

                case HK_KEYCAPTURED:
                    wTmpHotKey = LOWORD(static_cast<std::uintptr_t>(lParam));
                    wTmpOtherReqd = HIWORD(static_cast<std::uintptr_t>(lParam));
                    ShowHotKey(hDlg);
                    return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

int BuildHKString(LPSTR buffer, WORD key, WORD flags, HINSTANCE hInst) {
    char szName[HK_BUFSIZE];

    buffer[0] = '\0';
    if (flags & HK_ALT)
        lstrcat(buffer, "Alt ");
    if (flags & HK_CTRL)
        lstrcat(buffer, "Ctl ");
    if (flags & HK_SHIFT)
        lstrcat(buffer, "Shift ");

    if (key >= 1 && key <= 47) {
        szName[0] = '\0';
        LoadString(hInst, key + 536, szName, HK_BUFSIZE - 1);
        lstrcat(buffer, szName);
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        wsprintf(buf, "%c", key);
        lstrcat(buffer, buf);
    } else if (key >= 96 && key <= 144) {
        szName[0] = '\0';
        LoadString(hInst, key + 487, szName, HK_BUFSIZE - 1);
        lstrcat(buffer, szName);
    } else {
        lstrcpy(buffer, "None");
    }
    return 1;
}

// The setup dialog "Setup PKZip": switches, the two mask lists, password and archive name.
#include "tzlpkz.h"

#include <cstring>

static const char szExclFull[] =
    "The exclusion masks would be longer than 127 characters with this mask, so it was not added.";
static const char szInclFull[] =
    "The inclusion masks would be longer than 127 characters with this mask, so it was not added.";
static const char szExclTooLong[] =
    "The exclusion masks are longer than 127 characters. Delete some of them and choose OK again.";
static const char szInclTooLong[] =
    "The inclusion masks are longer than 127 characters. Delete some of them and choose OK again.";

// What a mask adds to its text: "-x", the mask and a blank for an exclusion; the mask and a
// blank for an inclusion.
static int MaskCost(BOOL bExclude, int cbMask) {
    return cbMask + (bExclude ? 3 : 1);
}

static LONG ListMsg(HWND hDlg, int idList, UINT message, WPARAM wParam, LPARAM lParam) {
    return static_cast<LONG>(SendMessage(GetDlgItem(hDlg, idList), message, wParam, lParam));
}

// Copies item i of the list into lpDst (BUFSIZE bytes). FALSE when there is no such item or its
// text would not fit.
static BOOL GetListItem(HWND hDlg, int idList, int i, LPSTR lpDst) {
    LONG cb = ListMsg(hDlg, idList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (cb < 0 || cb >= BUFSIZE)
        return FALSE;
    lpDst[0] = 0;
    ListMsg(hDlg, idList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(lpDst));
    return TRUE;
}

// The length the mask text of the list would have: the sum of the costs of its items.
static int ListTextLength(HWND hDlg, int idList, BOOL bExclude) {
    int cbText = 0;
    LONG n = ListMsg(hDlg, idList, LB_GETCOUNT, 0, 0);
    for (LONG i = 0; i < n; i++) {
        LONG cb = ListMsg(hDlg, idList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (cb >= 0)
            cbText += MaskCost(bExclude, cb);
    }
    return cbText;
}

static void MarkFromConfig(HWND hDlg) {
    CheckRadioButton(hDlg, IDC_ADD, IDC_UPDATE, Config.pkz_files);
    CheckRadioButton(hDlg, IDC_DEFAULT, IDC_MAXIMAL, Config.pkz_comp);
    CheckRadioButton(hDlg, IDC_KEEPDATE, IDC_TODAY, Config.pkz_date);
    CheckDlgButton(hDlg, IDC_PATHNAMES, Config.pkz_path ? 1 : 0);
    CheckDlgButton(hDlg, IDC_RECURSE, Config.pkz_recur ? 1 : 0);
    CheckDlgButton(hDlg, IDC_SCRAMBLE, Config.pkz_scramble ? 1 : 0);
}

// Add: the field's mask into the sorted list, unless the list's text would then be too long.
static void AddMask(HWND hDlg, int idField, int idList, LPSTR lpMask, BOOL bExclude) {
    GetDlgItemText(hDlg, idField, lpMask, FIELDLIMIT);
    if (!*lpMask)
        return;
    int cbText = ListTextLength(hDlg, idList, bExclude) + MaskCost(bExclude, lstrlen(lpMask));
    if (cbText > BUFSIZE - 1) {
        MessageBox(hDlg, bExclude ? szExclFull : szInclFull, szMsgCaption, MB_OK);
        return;  // the field keeps the mask
    }
    ListMsg(hDlg, idList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpMask));
    lpMask[0] = 0;
    SetDlgItemText(hDlg, idField, "");
}

// Del: the first item that begins with the field's text. An empty field removes nothing.
static void DelMask(HWND hDlg, int idField, int idList, LPSTR lpMask) {
    GetDlgItemText(hDlg, idField, lpMask, FIELDLIMIT);
    if (!*lpMask)
        return;
    LONG i = ListMsg(hDlg, idList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(lpMask));
    if (i == LB_ERR)
        return;
    ListMsg(hDlg, idList, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
    lpMask[0] = 0;
    SetDlgItemText(hDlg, idField, "");
}

// Selection: the chosen item's text into the mask field.
static void ShowSelected(HWND hDlg, int idList, int idField, LPSTR lpMask) {
    LONG i = ListMsg(hDlg, idList, LB_GETCURSEL, 0, 0);
    if (i == LB_ERR)
        return;
    if (GetListItem(hDlg, idList, i, lpMask))
        SetDlgItemText(hDlg, idField, lpMask);
}

// The text of a list for the command: every item in list order, each as a whole or not at all.
static BOOL BuildMaskText(HWND hDlg, int idList, LPSTR lpText, BOOL bExclude) {
    lpText[0] = 0;
    LONG n = ListMsg(hDlg, idList, LB_GETCOUNT, 0, 0);
    for (LONG i = 0; i < n; i++) {
        if (!GetListItem(hDlg, idList, i, lpBuf))
            return FALSE;
        char szPiece[BUFSIZE + 3];
        szPiece[0] = 0;
        if (bExclude)
            lstrcat(szPiece, "-x");
        lstrcat(szPiece, lpBuf);
        lstrcat(szPiece, " ");
        if (!TextAppend(lpText, BUFSIZE, szPiece))
            return FALSE;
    }
    return TRUE;
}

static const char szNoPassword[] =
    "Scramble is on, but the password is empty, so the archive would not be scrambled and the command was not "
    "run. Type a password or turn Scramble off.";

static void DoOk(HWND hDlg) {
    if (!ArchiveNameFits(hDlg, IDC_ZIPFILE))
        return;
    if (Config.pkz_scramble && !PasswordFits(hDlg, IDC_PASSWORD))
        return;
    // The password the field shows now, whether or not it has lost the focus since.
    GetDlgItemText(hDlg, IDC_PASSWORD, lpPassword, FIELDLIMIT);
    if (Config.pkz_scramble && lpPassword[0] == 0) {
        RefuseAtOk(hDlg, IDC_PASSWORD, szNoPassword);
        return;
    }
    if (!BuildMaskText(hDlg, IDC_EXCL_LIST, lpExcludeBuf, TRUE)) {
        lpExcludeBuf[0] = 0;
        MessageBox(hDlg, szExclTooLong, szMsgCaption, MB_OK);
        return;
    }
    if (!BuildMaskText(hDlg, IDC_INCL_LIST, lpIncludeBuf, FALSE)) {
        lpExcludeBuf[0] = 0;
        lpIncludeBuf[0] = 0;
        MessageBox(hDlg, szInclTooLong, szMsgCaption, MB_OK);
        return;
    }
    GetDlgItemText(hDlg, IDC_ZIPFILE, lpZipFile, FIELDLIMIT);
    EndDialog(hDlg, 1);
}

static BOOL OnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam) {
    WORD wNotify = HIWORD(static_cast<std::uintptr_t>(lParam));
    switch (wParam) {
        case IDOK:
            DoOk(hDlg);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, 0);
            return TRUE;
        case IDC_ABOUT:
            return FALSE;
        case IDC_LOADCONFIG:
            LoadConfig();
            MarkFromConfig(hDlg);
            return TRUE;
        case IDC_SAVECONFIG:
            SaveConfig();
            return TRUE;
        case IDC_ADD:
        case IDC_ADDCHANGED:
        case IDC_UPDATE:
            Config.pkz_files = static_cast<SHORT>(wParam);
            CheckRadioButton(hDlg, IDC_ADD, IDC_UPDATE, wParam);
            return TRUE;
        case IDC_DEFAULT:
        case IDC_FAST:
        case IDC_MAXIMAL:
            Config.pkz_comp = static_cast<SHORT>(wParam);
            CheckRadioButton(hDlg, IDC_DEFAULT, IDC_MAXIMAL, wParam);
            return TRUE;
        case IDC_KEEPDATE:
        case IDC_LATESTDATE:
        case IDC_TODAY:
            Config.pkz_date = static_cast<SHORT>(wParam);
            CheckRadioButton(hDlg, IDC_KEEPDATE, IDC_TODAY, wParam);
            return TRUE;
        case IDC_SCRAMBLE:
            ToggleCheck(hDlg, IDC_SCRAMBLE, &Config.pkz_scramble);
            return TRUE;
        case IDC_PASSWORD:
            ReadFieldOnKillFocus(hDlg, IDC_PASSWORD, lParam, lpPassword);
            return TRUE;
        case IDC_PATHNAMES:
            ToggleCheck(hDlg, IDC_PATHNAMES, &Config.pkz_path);
            return TRUE;
        case IDC_RECURSE:
            ToggleCheck(hDlg, IDC_RECURSE, &Config.pkz_recur);
            return TRUE;
        case IDC_ZIPFILE:
            ReadFieldOnKillFocus(hDlg, IDC_ZIPFILE, lParam, lpZipFile);
            return TRUE;
        case IDC_EXCL_DEL:
            DelMask(hDlg, IDC_EXCL_MASK, IDC_EXCL_LIST, lpExcludeBuf);
            return TRUE;
        case IDC_EXCL_ADD:
            AddMask(hDlg, IDC_EXCL_MASK, IDC_EXCL_LIST, lpExcludeBuf, TRUE);
            return TRUE;
        case IDC_EXCL_LIST:
            if (wNotify == LBN_SELCHANGE)
                ShowSelected(hDlg, IDC_EXCL_LIST, IDC_EXCL_MASK, lpExcludeBuf);
            return TRUE;
        case IDC_EXCL_MASK:
        case IDC_INCL_MASK:
            return TRUE;
        case IDC_INCL_DEL:
            DelMask(hDlg, IDC_INCL_MASK, IDC_INCL_LIST, lpIncludeBuf);
            return TRUE;
        case IDC_INCL_ADD:
            AddMask(hDlg, IDC_INCL_MASK, IDC_INCL_LIST, lpIncludeBuf, FALSE);
            return TRUE;
        case IDC_INCL_LIST:
            if (wNotify == LBN_SELCHANGE)
                ShowSelected(hDlg, IDC_INCL_LIST, IDC_INCL_MASK, lpIncludeBuf);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL Dlg_PKZip(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            lpPassword[0] = 0;
            LoadConfig();
            MarkFromConfig(hDlg);
            SetDlgItemText(hDlg, IDC_ZIPFILE, "tmp");
            return TRUE;
        case WM_COMMAND:
            return OnCommand(hDlg, wParam, lParam);
        default:
            return FALSE;
    }
}

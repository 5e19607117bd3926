// The setup dialog "Setup PKUnZip".
#include "preset.h"
#include "tzlpkuz.h"

namespace {

void SetChecks(HWND hDlg) {
    CheckDlgButton(hDlg, IDC_PKU_DIRS, static_cast<UINT>(Config.pku_dirs));
    CheckDlgButton(hDlg, IDC_PKU_NEWER, static_cast<UINT>(Config.pku_newer));
    CheckDlgButton(hDlg, IDC_PKU_OVERWRITE, static_cast<UINT>(Config.pku_overwrite));
    CheckDlgButton(hDlg, IDC_PKU_UNSCRAMBLE, static_cast<UINT>(Config.pku_unscramble));
}

}  // namespace

BOOL DLG_PKUNZIP(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            lpPassword[0] = 0;
            LoadConfig();
            SetChecks(hDlg);
            PresetArchiveName(lpZipFile);
            SetDlgItemText(hDlg, IDC_PKU_ZIPFILE, lpZipFile);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    if (!ArchiveNameFits(hDlg, IDC_PKU_ZIPFILE))
                        return TRUE;
                    if (Config.pku_unscramble && !PasswordFits(hDlg, IDC_PKU_PASSWORD))
                        return TRUE;
                    GetDlgItemText(hDlg, IDC_PKU_ZIPFILE, lpZipFile, FIELDLIMIT);
                    // The password the field shows at OK is the one used, even if it never lost the focus.
                    GetDlgItemText(hDlg, IDC_PKU_PASSWORD, lpPassword, FIELDLIMIT);
                    EndDialog(hDlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                case IDC_LOADCONFIG:
                    LoadConfig();
                    SetChecks(hDlg);
                    return TRUE;
                case IDC_SAVECONFIG:
                    SaveConfig();
                    return TRUE;
                case IDC_PKU_UNSCRAMBLE:
                    ToggleCheck(hDlg, IDC_PKU_UNSCRAMBLE, &Config.pku_unscramble);
                    return TRUE;
                case IDC_PKU_DIRS:
                    ToggleCheck(hDlg, IDC_PKU_DIRS, &Config.pku_dirs);
                    return TRUE;
                case IDC_PKU_NEWER:
                    ToggleCheck(hDlg, IDC_PKU_NEWER, &Config.pku_newer);
                    return TRUE;
                case IDC_PKU_OVERWRITE:
                    ToggleCheck(hDlg, IDC_PKU_OVERWRITE, &Config.pku_overwrite);
                    return TRUE;
                case IDC_PKU_PASSWORD:
                    ReadFieldOnKillFocus(hDlg, IDC_PKU_PASSWORD, lParam, lpPassword);
                    return TRUE;
                case IDC_PKU_ZIPFILE:
                    ReadFieldOnKillFocus(hDlg, IDC_PKU_ZIPFILE, lParam, lpZipFile);
                    return TRUE;
                default:  // IDC_ABOUT among them: no action
                    return FALSE;
            }
    }
    return FALSE;
}

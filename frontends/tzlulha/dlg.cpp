// The setup dialog "Setup UnLHarc".
#include "preset.h"
#include "tzlulha.h"

BOOL Dlg_UnLharc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            lpCmdLine[0] = 0;
            LoadConfig();
            CheckDlgButton(hDlg, IDC_ULH_DIRS, static_cast<UINT>(Config.ulh_dirs));
            PresetArchiveName(lpLharcFile);
            SetDlgItemText(hDlg, IDC_ULH_ARCHIVE, lpLharcFile);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    if (!ArchiveNameFits(hDlg, IDC_ULH_ARCHIVE))
                        return TRUE;
                    GetDlgItemText(hDlg, IDC_ULH_ARCHIVE, lpLharcFile, FIELDLIMIT);
                    EndDialog(hDlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                case IDC_LOADCONFIG:
                    LoadConfig();
                    CheckDlgButton(hDlg, IDC_ULH_DIRS, static_cast<UINT>(Config.ulh_dirs));
                    return TRUE;
                case IDC_SAVECONFIG:
                    SaveConfig();
                    return TRUE;
                case IDC_ULH_DIRS:
                    ToggleCheck(hDlg, IDC_ULH_DIRS, &Config.ulh_dirs);
                    return TRUE;
                case IDC_ULH_ARCHIVE:
                    ReadFieldOnKillFocus(hDlg, IDC_ULH_ARCHIVE, lParam, lpLharcFile);
                    return TRUE;
                default:  // IDC_ABOUT among them: no action
                    return FALSE;
            }
    }
    return FALSE;
}

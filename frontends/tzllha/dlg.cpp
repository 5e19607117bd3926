// The setup dialog "Setup LHarc".
#include "tzllha.h"

namespace {

void SetMarks(HWND hDlg) {
    CheckRadioButton(hDlg, IDC_LHA_ADD, IDC_LHA_MOVE, Config.lha_files);
    CheckDlgButton(hDlg, IDC_LHA_RECUR, static_cast<UINT>(Config.lha_recur));
    CheckDlgButton(hDlg, IDC_LHA_SELFX, static_cast<UINT>(Config.lha_selfx));
}

}  // namespace

BOOL Dlg_Lharc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            lpCmdLine[0] = 0;
            LoadConfig();
            SetMarks(hDlg);
            SetDlgItemText(hDlg, IDC_LHA_ARCHIVE, "tmp");
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    if (!ArchiveNameFits(hDlg, IDC_LHA_ARCHIVE))
                        return TRUE;
                    GetDlgItemText(hDlg, IDC_LHA_ARCHIVE, lpLharcFile, FIELDLIMIT);
                    EndDialog(hDlg, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                case IDC_LOADCONFIG:
                    LoadConfig();
                    SetMarks(hDlg);
                    return TRUE;
                case IDC_SAVECONFIG:
                    SaveConfig();
                    return TRUE;
                case IDC_LHA_ADD:
                case IDC_LHA_FRESHEN:
                case IDC_LHA_UPDATE:
                case IDC_LHA_MOVE:
                    Config.lha_files = static_cast<SHORT>(wParam);
                    CheckRadioButton(hDlg, IDC_LHA_ADD, IDC_LHA_MOVE, wParam);
                    return TRUE;
                case IDC_LHA_SELFX:
                    ToggleCheck(hDlg, IDC_LHA_SELFX, &Config.lha_selfx);
                    return TRUE;
                case IDC_LHA_RECUR:
                    ToggleCheck(hDlg, IDC_LHA_RECUR, &Config.lha_recur);
                    return TRUE;
                case IDC_LHA_ARCHIVE:
                    ReadFieldOnKillFocus(hDlg, IDC_LHA_ARCHIVE, lParam, lpLharcFile);
                    return TRUE;
                default:  // IDC_ABOUT among them: no action
                    return FALSE;
            }
    }
    return FALSE;
}

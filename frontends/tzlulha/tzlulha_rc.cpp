// Resources of TZLULHA: the string table and the setup dialog "UNLHARC_DIALOG".
#include "tzlulha.h"

namespace {

// Lays out the setup dialog as constant tables: the items go into the template, and the template
// and the string naming it go to the module descriptor. Dlg_UnLharc reaches the controls by the
// ids given here.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr WORD NOID = tz::kNoControlId;

// The two lines shadow the archive field, which ends at x 84 and y 26; both reach (86, 28), so
// they move with it. Table order is tab order, which puts the check box before the field.
const tz::DialogItemTemplate aUnlharcItems[] = {
    // decorative black lines
    {NOID, "STATIC", "", 12, 26, 74, 2, CHILD | SS_BLACKRECT},
    {NOID, "STATIC", "", 84, 16, 2, 12, CHILD | SS_BLACKRECT},
    {IDC_ULH_DIRS, "BUTTON", "Create Directories", 10, 37, 70, 12, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Archive Name", 6, 4, 78, 8, CHILD | SS_CENTER},
    {IDC_ULH_ARCHIVE, "EDIT", "", 10, 14, 74, 12,
     CHILD | ES_LEFT | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | WS_TABSTOP},
    {IDOK, "BUTTON", "&Ok", 8, 98, 35, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Ca&ncel", 45, 98, 40, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_ABOUT, "BUTTON", "About LHarc", 8, 81, 76, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_LOADCONFIG, "BUTTON", "Set Tazle.INI", 8, 53, 76, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_SAVECONFIG, "BUTTON", "Load Tazle.INI", 8, 67, 76, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

const tz::StringResource aUnlharcStrings[] = {
    {IDS_DLGNAME, "UNLHARC_DIALOG"},
};
const std::size_t nUnlharcStrings = sizeof(aUnlharcStrings) / sizeof(aUnlharcStrings[0]);

const tz::DialogTemplate aUnlharcDialogs[] = {
    {"UNLHARC_DIALOG", "Setup UnLHarc", 36, 48, 98, 120, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, nullptr, 0,
     aUnlharcItems, sizeof(aUnlharcItems) / sizeof(aUnlharcItems[0])},
};
const std::size_t nUnlharcDialogs = sizeof(aUnlharcDialogs) / sizeof(aUnlharcDialogs[0]);

// Resources of TZLLHA: the string table and the setup dialog "LHARC_DIALOG".
#include "tzllha.h"

namespace {

// The dialog shows a control only if it is a visible child window, so both styles go into every
// item.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
constexpr WORD NOID = tz::kNoControlId;

// The four numbers are x, y, width and height in dialog units. The two lines make a shadow for the
// "Files" box: it ends at x 8 + 80 = 88 and y 40 + 72 = 112, just where the lines begin. Table
// order is also tab order. The radio buttons and check boxes are not of the automatic kind, so
// Dlg_Lharc has to set their marks itself.
const tz::DialogItemTemplate aLharcItems[] = {
    // decorative black lines
    {NOID, "STATIC", "", 88, 48, 2, 66, CHILD | SS_BLACKRECT},
    {NOID, "STATIC", "", 12, 112, 78, 2, CHILD | SS_BLACKRECT},
    {NOID, "BUTTON", "Files", 8, 40, 80, 72, CHILD | BS_GROUPBOX | WS_TABSTOP},
    {IDC_LHA_ADD, "BUTTON", "Add ", 12, 56, 48, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {IDC_LHA_FRESHEN, "BUTTON", "Freshen", 12, 68, 48, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {IDC_LHA_UPDATE, "BUTTON", "Update", 12, 80, 45, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {IDC_LHA_MOVE, "BUTTON", "Move New", 12, 92, 52, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {IDC_LHA_SELFX, "BUTTON", "Self Extracting", 101, 24, 81, 12, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {IDC_LHA_RECUR, "BUTTON", "Recurse SubDirs", 9, 24, 81, 12, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Archive Name", 13, 10, 79, 8, CHILD | SS_LEFT},
    {IDC_LHA_ARCHIVE, "EDIT", "", 101, 9, 83, 12,
     CHILD | ES_LEFT | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | WS_TABSTOP},
    {IDOK, "BUTTON", "&Ok", 101, 98, 37, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Ca&ncel", 144, 98, 39, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_ABOUT, "BUTTON", "About LHarc", 100, 80, 84, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_LOADCONFIG, "BUTTON", "Load Config", 100, 64, 84, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_SAVECONFIG, "BUTTON", "Save Config", 100, 47, 84, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

// InitializeGlobals loads this string into lpDlgName and DialogBox looks the template up by it, so
// it must match the name in aLharcDialogs.
const tz::StringResource aLharcStrings[] = {
    {IDS_DLGNAME, "LHARC_DIALOG"},
};
// The extern declaration in tzllha.h gives this const external linkage, which tzllha_def.cpp needs
// to refer to it.
const std::size_t nLharcStrings = sizeof(aLharcStrings) / sizeof(aLharcStrings[0]);

const tz::DialogTemplate aLharcDialogs[] = {
    {"LHARC_DIALOG", "Setup LHarc", 30, 62, 200, 124, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, nullptr, 0,
     aLharcItems, sizeof(aLharcItems) / sizeof(aLharcItems[0])},
};
const std::size_t nLharcDialogs = sizeof(aLharcDialogs) / sizeof(aLharcDialogs[0]);

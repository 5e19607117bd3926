// Resources of TZLPKUZ: the string table and the setup dialog "PKUNZIP_DIALOG".
#include "tzlpkuz.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// Marks the items that no code looks up by id: lines, labels and the group box.
constexpr WORD NOID = tz::kNoControlId;

// The lines come in pairs that shade two boxes. The group box ends at x 6 + 84 = 90 and y 26 + 60
// = 86, where one pair begins; the archive name field ends at x 98 + 72 = 170 and y 10 + 12 = 22,
// where the other does. Moving a box means moving its pair. ES_PASSWORD hides the typed characters
// on screen only; GetDlgItemText still returns the real text.
const tz::DialogItemTemplate aPkunzipItems[] = {
    // decorative black lines, 2 units thick
    {NOID, "STATIC", "", 8, 86, 84, 2, CHILD | SS_BLACKRECT},
    {NOID, "STATIC", "", 100, 22, 72, 2, CHILD | SS_BLACKRECT},
    {NOID, "STATIC", "", 170, 12, 2, 10, CHILD | SS_BLACKRECT},
    {NOID, "STATIC", "", 90, 32, 2, 54, CHILD | SS_BLACKRECT},
    {NOID, "STATIC", "Archive Name:", 25, 12, 52, 8, CHILD | SS_LEFT},
    {IDC_PKU_ZIPFILE, "EDIT", "", 98, 10, 72, 12,
     CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL},
    {NOID, "BUTTON", "Unscramble", 6, 26, 84, 60, CHILD | BS_GROUPBOX | WS_TABSTOP},
    {IDC_PKU_UNSCRAMBLE, "BUTTON", "Unscramble", 12, 40, 62, 12, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Password", 12, 56, 70, 9, CHILD | SS_CENTER},
    {IDC_PKU_PASSWORD, "EDIT", "", 12, 68, 70, 13,
     CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_PASSWORD},
    {IDC_PKU_DIRS, "BUTTON", "Create Directories", 98, 40, 86, 12, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {IDC_PKU_NEWER, "BUTTON", "Extract Newer ", 98, 54, 90, 13, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {IDC_PKU_OVERWRITE, "BUTTON", "Overwrite Existing ", 96, 66, 92, 13, CHILD | BS_CHECKBOX | WS_TABSTOP},
    {IDOK, "BUTTON", "&Ok", 6, 114, 41, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDCANCEL, "BUTTON", "Ca&ncel", 52, 114, 41, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_ABOUT, "BUTTON", "About PKUnZip", 98, 114, 90, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_LOADCONFIG, "BUTTON", "Load Config", 98, 98, 90, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_SAVECONFIG, "BUTTON", "Save Config", 6, 98, 88, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};

}  // namespace

// The name in this string selects the template below, so both must be changed together; otherwise
// DialogBox finds no dialog.
const tz::StringResource aPkunzipStrings[] = {
    {IDS_DLGNAME, "PKUNZIP_DIALOG"},
};
const std::size_t nPkunzipStrings = sizeof(aPkunzipStrings) / sizeof(aPkunzipStrings[0]);

const tz::DialogTemplate aPkunzipDialogs[] = {
    {"PKUNZIP_DIALOG", "Setup PKUnZip", 24, 44, 194, 134, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, nullptr,
     0, aPkunzipItems, sizeof(aPkunzipItems) / sizeof(aPkunzipItems[0])},
};
const std::size_t nPkunzipDialogs = sizeof(aPkunzipDialogs) / sizeof(aPkunzipDialogs[0]);

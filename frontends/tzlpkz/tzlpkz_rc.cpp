// Resources of TZLPKZ: the string table and the setup dialog "PKZIP_DIALOG".
#include "tzlpkz.h"

namespace {

// Describes the setup dialog as constant data. The style constants feed the item table, the item
// table feeds the dialog template, and the template and string tables go out with their counts to
// the module descriptor. The IDS_DLGNAME string and the template's name carry the same text, so a
// rename has to touch both.
constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// For lines, group boxes and labels, which no code needs to address by id.
constexpr WORD NOID = tz::kNoControlId;
constexpr DWORD LINE = CHILD | SS_BLACKRECT;
constexpr DWORD GROUP = CHILD | BS_GROUPBOX | WS_TABSTOP;
// Not the automatic style: Windows leaves the mark alone on a click, so the dialog procedure has
// to set it and clear the others in the group. CHECK has the same need.
constexpr DWORD RADIO = CHILD | BS_RADIOBUTTON | WS_TABSTOP;
constexpr DWORD CHECK = CHILD | BS_CHECKBOX | WS_TABSTOP;
constexpr DWORD PUSH = CHILD | BS_PUSHBUTTON | WS_TABSTOP;
// ES_AUTOHSCROLL lets text run past the box's width. The password field lacks it, so typing there
// stops when the box is full.
constexpr DWORD FIELD = CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL;
constexpr DWORD LIST = CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT;

// Entries give x, y, width and height in dialog units, and their order is the tab order. The black
// lines are shadows of the boxes: "Files" ends at x 86 and y 76, where its two lines begin, both
// reaching (88, 78). Moving a box means moving its lines too.
const tz::DialogItemTemplate aPkzipItems[] = {
    // decorative black lines, 2 units thick
    {NOID, "STATIC", "", 10, 76, 78, 2, LINE},
    {NOID, "STATIC", "", 10, 138, 78, 2, LINE},
    {NOID, "STATIC", "", 98, 138, 92, 2, LINE},
    {NOID, "STATIC", "", 98, 76, 92, 2, LINE},
    {NOID, "STATIC", "", 200, 40, 86, 2, LINE},
    {NOID, "STATIC", "", 10, 200, 136, 2, LINE},
    {NOID, "STATIC", "", 152, 200, 136, 2, LINE},
    {NOID, "STATIC", "", 286, 30, 2, 12, LINE},
    {NOID, "STATIC", "", 86, 22, 2, 56, LINE},
    {NOID, "STATIC", "", 188, 22, 2, 56, LINE},
    {NOID, "STATIC", "", 188, 92, 2, 48, LINE},
    {NOID, "STATIC", "", 86, 90, 2, 48, LINE},
    {NOID, "STATIC", "", 144, 154, 2, 48, LINE},
    {NOID, "STATIC", "", 286, 152, 2, 48, LINE},

    {NOID, "BUTTON", "Files", 8, 16, 78, 60, GROUP},
    {IDC_ADD, "BUTTON", "Add ", 14, 32, 51, 10, RADIO},
    {IDC_ADDCHANGED, "BUTTON", "Add Changed ", 14, 44, 64, 12, RADIO},
    {IDC_UPDATE, "BUTTON", "Update", 14, 58, 44, 12, RADIO},
    {NOID, "BUTTON", "Compression", 8, 82, 78, 56, GROUP},
    {IDC_DEFAULT, "BUTTON", "Default", 14, 96, 49, 12, RADIO},
    {IDC_FAST, "BUTTON", "Fast", 14, 108, 35, 12, RADIO},
    {IDC_MAXIMAL, "BUTTON", "Maximal", 14, 122, 47, 12, RADIO},
    {NOID, "BUTTON", "Date", 94, 82, 94, 56, GROUP},
    {IDC_KEEPDATE, "BUTTON", "Keep Same Date", 100, 108, 80, 12, RADIO},
    {IDC_LATESTDATE, "BUTTON", "Use Latest Date", 100, 120, 80, 12, RADIO},
    {IDC_TODAY, "BUTTON", "Today", 99, 95, 38, 12, RADIO},
    {NOID, "BUTTON", "Scramble", 94, 16, 94, 60, GROUP},
    {IDC_SCRAMBLE, "BUTTON", "On", 102, 32, 28, 12, CHECK},
    {IDC_PASSWORD, "EDIT", "", 102, 58, 78, 12, CHILD | WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {NOID, "STATIC", "Password", 102, 46, 78, 8, CHILD | SS_CENTER},
    {IDC_PATHNAMES, "BUTTON", "Store Path Names", 202, 48, 81, 12, CHECK},
    {IDC_RECURSE, "BUTTON", "Recurse SubDirs", 202, 62, 81, 12, CHECK},
    {NOID, "STATIC", "Archive Name:", 196, 16, 82, 8, CHILD | SS_LEFT},
    {IDC_ZIPFILE, "EDIT", "", 198, 28, 88, 12, FIELD},
    {NOID, "BUTTON", "Exclusion Masks", 8, 146, 136, 54, GROUP},
    {IDC_EXCL_DEL, "BUTTON", "Del", 18, 180, 24, 14, PUSH},
    {IDC_EXCL_ADD, "BUTTON", "Add", 46, 180, 24, 14, PUSH},
    {IDC_EXCL_LIST, "LISTBOX", "", 76, 160, 58, 33, LIST},
    {IDC_EXCL_MASK, "EDIT", "", 18, 160, 50, 16, FIELD},
    {NOID, "BUTTON", "Inclusion Masks", 150, 146, 136, 54, GROUP},
    {IDC_INCL_MASK, "EDIT", "", 156, 160, 50, 16, FIELD},
    {IDC_INCL_DEL, "BUTTON", "Del", 156, 180, 24, 14, PUSH},
    {IDC_INCL_ADD, "BUTTON", "Add", 182, 180, 24, 14, PUSH},
    {IDC_INCL_LIST, "LISTBOX", "", 214, 160, 65, 33, LIST},
    {IDOK, "BUTTON", "&Ok", 196, 126, 37, 14, PUSH},
    {IDCANCEL, "BUTTON", "Ca&ncel", 240, 126, 39, 14, PUSH},
    {IDC_ABOUT, "BUTTON", "About PKZip", 196, 110, 84, 14, PUSH},
    {IDC_LOADCONFIG, "BUTTON", "Load Config", 196, 94, 84, 14, PUSH},
    {IDC_SAVECONFIG, "BUTTON", "Save Config", 196, 78, 84, 14, PUSH},
};

}  // namespace

// The extern declarations in tzlpkz.h give these const tables external linkage; without them the
// module definition could not link to them.
const tz::StringResource aPkzipStrings[] = {
    {IDS_DLGNAME, "PKZIP_DIALOG"},
};
const std::size_t nPkzipStrings = sizeof(aPkzipStrings) / sizeof(aPkzipStrings[0]);

const tz::DialogTemplate aPkzipDialogs[] = {
    {"PKZIP_DIALOG", "Setup PKZip", 18, 15, 296, 216, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, "Helv", 8,
     aPkzipItems, sizeof(aPkzipItems) / sizeof(aPkzipItems[0])},
};
const std::size_t nPkzipDialogs = sizeof(aPkzipDialogs) / sizeof(aPkzipDialogs[0]);

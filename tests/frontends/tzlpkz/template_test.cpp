// The template "PKZIP_DIALOG" and the string that names it, against the table of the dialog.
#include <gtest/gtest.h>

#include "template_check.h"
#include "tzlpkz.h"

namespace {

using tzfe::CV;
using tzfe::NOID;

// Transcribed from the dialog's table: the 14 black lines first, then the controls in tab order.
const tzfe::ItemSpec kItems[] = {
    {NOID, "STATIC", "", 10, 76, 78, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 10, 138, 78, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 98, 138, 92, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 98, 76, 92, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 200, 40, 86, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 10, 200, 136, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 152, 200, 136, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 286, 30, 2, 12, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 86, 22, 2, 56, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 188, 22, 2, 56, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 188, 92, 2, 48, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 86, 90, 2, 48, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 144, 154, 2, 48, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 286, 152, 2, 48, CV | SS_BLACKRECT},
    {NOID, "BUTTON", "Files", 8, 16, 78, 60, CV | BS_GROUPBOX | WS_TABSTOP},
    {100, "BUTTON", "Add ", 14, 32, 51, 10, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {101, "BUTTON", "Add Changed ", 14, 44, 64, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {102, "BUTTON", "Update", 14, 58, 44, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {NOID, "BUTTON", "Compression", 8, 82, 78, 56, CV | BS_GROUPBOX | WS_TABSTOP},
    {110, "BUTTON", "Default", 14, 96, 49, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {111, "BUTTON", "Fast", 14, 108, 35, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {112, "BUTTON", "Maximal", 14, 122, 47, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {NOID, "BUTTON", "Date", 94, 82, 94, 56, CV | BS_GROUPBOX | WS_TABSTOP},
    {120, "BUTTON", "Keep Same Date", 100, 108, 80, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {121, "BUTTON", "Use Latest Date", 100, 120, 80, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {123, "BUTTON", "Today", 99, 95, 38, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {NOID, "BUTTON", "Scramble", 94, 16, 94, 60, CV | BS_GROUPBOX | WS_TABSTOP},
    {130, "BUTTON", "On", 102, 32, 28, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {131, "EDIT", "", 102, 58, 78, 12, CV | WS_BORDER | WS_TABSTOP | ES_PASSWORD},
    {NOID, "STATIC", "Password", 102, 46, 78, 8, CV | SS_CENTER},
    {132, "BUTTON", "Store Path Names", 202, 48, 81, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {133, "BUTTON", "Recurse SubDirs", 202, 62, 81, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Archive Name:", 196, 16, 82, 8, CV | SS_LEFT},
    {140, "EDIT", "", 198, 28, 88, 12, CV | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL},
    {NOID, "BUTTON", "Exclusion Masks", 8, 146, 136, 54, CV | BS_GROUPBOX | WS_TABSTOP},
    {150, "BUTTON", "Del", 18, 180, 24, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {151, "BUTTON", "Add", 46, 180, 24, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {152, "LISTBOX", "", 76, 160, 58, 33, CV | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
    {153, "EDIT", "", 18, 160, 50, 16, CV | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL},
    {NOID, "BUTTON", "Inclusion Masks", 150, 146, 136, 54, CV | BS_GROUPBOX | WS_TABSTOP},
    {160, "EDIT", "", 156, 160, 50, 16, CV | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL},
    {161, "BUTTON", "Del", 156, 180, 24, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {162, "BUTTON", "Add", 182, 180, 24, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {163, "LISTBOX", "", 214, 160, 65, 33, CV | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT},
    {1, "BUTTON", "&Ok", 196, 126, 37, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {2, "BUTTON", "Ca&ncel", 240, 126, 39, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {3, "BUTTON", "About PKZip", 196, 110, 84, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {4, "BUTTON", "Load Config", 196, 94, 84, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {5, "BUTTON", "Save Config", 196, 78, 84, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
};

TEST(PkzipTemplate, IsNamedByString1000) {
    tzfe::ExpectNamedByString1000(aPkzipStrings, nPkzipStrings, aPkzipDialogs, nPkzipDialogs, "PKZIP_DIALOG");
}

TEST(PkzipTemplate, DialogFrame) {
    ASSERT_EQ(nPkzipDialogs, 1u);
    const tz::DialogTemplate& t = aPkzipDialogs[0];
    EXPECT_STREQ(t.name, "PKZIP_DIALOG");
    tzfe::ExpectModalFrame(t, "Setup PKZip", 18, 15, 296, 216);
    EXPECT_STREQ(t.fontName, "Helv");
    EXPECT_EQ(t.pointSize, 8);
}

TEST(PkzipTemplate, EveryControlInTemplateOrder) {
    tzfe::ExpectItems(aPkzipDialogs[0], kItems);
}

}  // namespace

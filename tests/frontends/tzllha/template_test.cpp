// The template "LHARC_DIALOG" and the string that names it, against the dialog's table.
#include <gtest/gtest.h>

#include "template_check.h"
#include "tzllha.h"

namespace {

using tzfe::CV;
using tzfe::NOID;

// The two black lines first, then the controls in tab order.
const tzfe::ItemSpec kItems[] = {
    {NOID, "STATIC", "", 88, 48, 2, 66, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 12, 112, 78, 2, CV | SS_BLACKRECT},
    {NOID, "BUTTON", "Files", 8, 40, 80, 72, CV | BS_GROUPBOX | WS_TABSTOP},
    {100, "BUTTON", "Add ", 12, 56, 48, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {101, "BUTTON", "Freshen", 12, 68, 48, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {102, "BUTTON", "Update", 12, 80, 45, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {103, "BUTTON", "Move New", 12, 92, 52, 12, CV | BS_RADIOBUTTON | WS_TABSTOP},
    {110, "BUTTON", "Self Extracting", 101, 24, 81, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {111, "BUTTON", "Recurse SubDirs", 9, 24, 81, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Archive Name", 13, 10, 79, 8, CV | SS_LEFT},
    {130, "EDIT", "", 101, 9, 83, 12, CV | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | WS_TABSTOP},
    {1, "BUTTON", "&Ok", 101, 98, 37, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {2, "BUTTON", "Ca&ncel", 144, 98, 39, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {3, "BUTTON", "About LHarc", 100, 80, 84, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {4, "BUTTON", "Load Config", 100, 64, 84, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {5, "BUTTON", "Save Config", 100, 47, 84, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
};

TEST(LharcTemplate, StringOneThousandNamesTheTemplate) {
    tzfe::ExpectNamedByString1000(aLharcStrings, nLharcStrings, aLharcDialogs, nLharcDialogs, "LHARC_DIALOG");
}

TEST(LharcTemplate, CaptionPlaceAndStyle) {
    const tz::DialogTemplate& t = aLharcDialogs[0];
    tzfe::ExpectModalFrame(t, "Setup LHarc", 30, 62, 200, 124);
    EXPECT_EQ(t.fontName, nullptr);
}

TEST(LharcTemplate, EveryControlInTemplateOrder) {
    tzfe::ExpectItems(aLharcDialogs[0], kItems);
}

}  // namespace

// The template "UNLHARC_DIALOG" and the string that names it, against the dialog's table.
#include <gtest/gtest.h>

#include "template_check.h"
#include "tzlulha.h"

namespace {

using tzfe::CV;
using tzfe::NOID;

// The two black lines first, then the controls in tab order. Button 4 reads the settings file and
// button 5 writes it, under the texts "Set Tazle.INI" and "Load Tazle.INI".
const tzfe::ItemSpec kItems[] = {
    {NOID, "STATIC", "", 12, 26, 74, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 84, 16, 2, 12, CV | SS_BLACKRECT},
    {111, "BUTTON", "Create Directories", 10, 37, 70, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Archive Name", 6, 4, 78, 8, CV | SS_CENTER},
    {130, "EDIT", "", 10, 14, 74, 12, CV | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | WS_TABSTOP},
    {1, "BUTTON", "&Ok", 8, 98, 35, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {2, "BUTTON", "Ca&ncel", 45, 98, 40, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {3, "BUTTON", "About LHarc", 8, 81, 76, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {4, "BUTTON", "Set Tazle.INI", 8, 53, 76, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {5, "BUTTON", "Load Tazle.INI", 8, 67, 76, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
};

TEST(UnlharcTemplate, StringOneThousandNamesTheTemplate) {
    tzfe::ExpectNamedByString1000(aUnlharcStrings, nUnlharcStrings, aUnlharcDialogs, nUnlharcDialogs, "UNLHARC_DIALOG");
}

TEST(UnlharcTemplate, CaptionPlaceAndStyle) {
    const tz::DialogTemplate& t = aUnlharcDialogs[0];
    tzfe::ExpectModalFrame(t, "Setup UnLHarc", 36, 48, 98, 120);
    EXPECT_EQ(t.fontName, nullptr);
}

TEST(UnlharcTemplate, EveryControlInTemplateOrder) {
    tzfe::ExpectItems(aUnlharcDialogs[0], kItems);
}

}  // namespace

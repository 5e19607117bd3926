// The template "PKUNZIP_DIALOG" and the string that names it, against the dialog's table.
#include <gtest/gtest.h>

#include "template_check.h"
#include "tzlpkuz.h"

namespace {

using tzfe::CV;
using tzfe::NOID;

// The four black lines first, then the controls in tab order.
const tzfe::ItemSpec kItems[] = {
    {NOID, "STATIC", "", 8, 86, 84, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 100, 22, 72, 2, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 170, 12, 2, 10, CV | SS_BLACKRECT},
    {NOID, "STATIC", "", 90, 32, 2, 54, CV | SS_BLACKRECT},
    {NOID, "STATIC", "Archive Name:", 25, 12, 52, 8, CV | SS_LEFT},
    {111, "EDIT", "", 98, 10, 72, 12, CV | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL},
    {NOID, "BUTTON", "Unscramble", 6, 26, 84, 60, CV | BS_GROUPBOX | WS_TABSTOP},
    {100, "BUTTON", "Unscramble", 12, 40, 62, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {NOID, "STATIC", "Password", 12, 56, 70, 9, CV | SS_CENTER},
    {110, "EDIT", "", 12, 68, 70, 13, CV | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_PASSWORD},
    {101, "BUTTON", "Create Directories", 98, 40, 86, 12, CV | BS_CHECKBOX | WS_TABSTOP},
    {102, "BUTTON", "Extract Newer ", 98, 54, 90, 13, CV | BS_CHECKBOX | WS_TABSTOP},
    {103, "BUTTON", "Overwrite Existing ", 96, 66, 92, 13, CV | BS_CHECKBOX | WS_TABSTOP},
    {1, "BUTTON", "&Ok", 6, 114, 41, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {2, "BUTTON", "Ca&ncel", 52, 114, 41, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {3, "BUTTON", "About PKUnZip", 98, 114, 90, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {4, "BUTTON", "Load Config", 98, 98, 90, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
    {5, "BUTTON", "Save Config", 6, 98, 88, 14, CV | BS_PUSHBUTTON | WS_TABSTOP},
};

TEST(PkunzipTemplate, StringOneThousandNamesTheTemplate) {
    tzfe::ExpectNamedByString1000(aPkunzipStrings, nPkunzipStrings, aPkunzipDialogs, nPkunzipDialogs, "PKUNZIP_DIALOG");
}

TEST(PkunzipTemplate, CaptionPlaceAndStyle) {
    const tz::DialogTemplate& t = aPkunzipDialogs[0];
    tzfe::ExpectModalFrame(t, "Setup PKUnZip", 24, 44, 194, 134);
    EXPECT_EQ(t.fontName, nullptr);
}

TEST(PkunzipTemplate, EveryControlInTemplateOrder) {
    tzfe::ExpectItems(aPkunzipDialogs[0], kItems);
}

}  // namespace

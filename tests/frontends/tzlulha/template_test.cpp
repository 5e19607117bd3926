// The template "UNLHARC_DIALOG" and the string that names it, against the dialog's table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tzlulha.h"

namespace {

constexpr DWORD CV = WS_CHILD | WS_VISIBLE;
constexpr WORD NOID = tz::kNoControlId;

struct Item {
    WORD id;
    const char* cls;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
};

// The two black lines first, then the controls in tab order. Button 4 reads the settings file and
// button 5 writes it, under the texts "Set Tazle.INI" and "Load Tazle.INI".
const Item kItems[] = {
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

TEST(UnlharcTemplate, StringOneThousandNamesTheTemplate)
{
    ASSERT_EQ(nUnlharcStrings, 1u);
    EXPECT_EQ(aUnlharcStrings[0].id, 1000u);
    EXPECT_STREQ(aUnlharcStrings[0].text, "UNLHARC_DIALOG");
    ASSERT_EQ(nUnlharcDialogs, 1u);
    EXPECT_STREQ(aUnlharcDialogs[0].name, aUnlharcStrings[0].text);
}

TEST(UnlharcTemplate, CaptionPlaceAndStyle)
{
    const tz::DialogTemplate& t = aUnlharcDialogs[0];
    EXPECT_STREQ(t.caption, "Setup UnLHarc");
    EXPECT_EQ(t.x, 36);
    EXPECT_EQ(t.y, 48);
    EXPECT_EQ(t.cx, 98);
    EXPECT_EQ(t.cy, 120);
    EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
    EXPECT_EQ(t.fontName, nullptr);
}

TEST(UnlharcTemplate, EveryControlInTemplateOrder)
{
    const tz::DialogTemplate& t = aUnlharcDialogs[0];
    ASSERT_EQ(t.itemCount, std::size(kItems));
    for (std::size_t i = 0; i < t.itemCount; ++i) {
        const tz::DialogItemTemplate& got = t.items[i];
        const Item& want = kItems[i];
        SCOPED_TRACE("item " + std::to_string(i) + " \"" + want.text + "\"");
        EXPECT_EQ(got.id, want.id);
        EXPECT_STREQ(got.className, want.cls);
        EXPECT_STREQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.style & WS_GROUP, 0u);
        if (std::strcmp(got.className, "BUTTON") == 0) {
            EXPECT_NE(got.style & 0xF, BS_DEFPUSHBUTTON) << "no default push button";
        }
    }
}

}  // namespace

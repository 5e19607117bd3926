// The template "LHARC_DIALOG" and the string that names it, against the dialog's table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tzllha.h"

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

// The two black lines first, then the controls in tab order.
const Item kItems[] = {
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

TEST(LharcTemplate, StringOneThousandNamesTheTemplate)
{
    ASSERT_EQ(nLharcStrings, 1u);
    EXPECT_EQ(aLharcStrings[0].id, 1000u);
    EXPECT_STREQ(aLharcStrings[0].text, "LHARC_DIALOG");
    ASSERT_EQ(nLharcDialogs, 1u);
    EXPECT_STREQ(aLharcDialogs[0].name, aLharcStrings[0].text);
}

TEST(LharcTemplate, CaptionPlaceAndStyle)
{
    const tz::DialogTemplate& t = aLharcDialogs[0];
    EXPECT_STREQ(t.caption, "Setup LHarc");
    EXPECT_EQ(t.x, 30);
    EXPECT_EQ(t.y, 62);
    EXPECT_EQ(t.cx, 200);
    EXPECT_EQ(t.cy, 124);
    EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
    EXPECT_EQ(t.fontName, nullptr);
}

TEST(LharcTemplate, EveryControlInTemplateOrder)
{
    const tz::DialogTemplate& t = aLharcDialogs[0];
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

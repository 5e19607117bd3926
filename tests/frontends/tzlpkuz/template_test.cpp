// The template "PKUNZIP_DIALOG" and the string that names it, against the dialog's table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tzlpkuz.h"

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

// The four black lines first, then the controls in tab order.
const Item kItems[] = {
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

TEST(PkunzipTemplate, StringOneThousandNamesTheTemplate)
{
    ASSERT_EQ(nPkunzipStrings, 1u);
    EXPECT_EQ(aPkunzipStrings[0].id, 1000u);
    EXPECT_STREQ(aPkunzipStrings[0].text, "PKUNZIP_DIALOG");
    ASSERT_EQ(nPkunzipDialogs, 1u);
    EXPECT_STREQ(aPkunzipDialogs[0].name, aPkunzipStrings[0].text);
}

TEST(PkunzipTemplate, CaptionPlaceAndStyle)
{
    const tz::DialogTemplate& t = aPkunzipDialogs[0];
    EXPECT_STREQ(t.caption, "Setup PKUnZip");
    EXPECT_EQ(t.x, 24);
    EXPECT_EQ(t.y, 44);
    EXPECT_EQ(t.cx, 194);
    EXPECT_EQ(t.cy, 134);
    EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);
    EXPECT_EQ(t.fontName, nullptr);
}

TEST(PkunzipTemplate, EveryControlInTemplateOrder)
{
    const tz::DialogTemplate& t = aPkunzipDialogs[0];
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

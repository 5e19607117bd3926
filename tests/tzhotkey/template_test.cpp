// The setup dialog's template as the library carries it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tzhk.h"

namespace {

TEST(ProgHotTemplate, CaptionPlaceStyleAndFont) {
    ASSERT_EQ(cHKDialogs, 1u);
    const tz::DialogTemplate& t = HKDialogs[0];
    EXPECT_STREQ(t.name, "PROGHOT");
    EXPECT_STREQ(t.caption, " Program Hot Keys ");
    EXPECT_EQ(t.x, 24);
    EXPECT_EQ(t.y, 44);
    EXPECT_EQ(t.cx, 199);
    EXPECT_EQ(t.cy, 48);
    EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION) << "no system menu";
    EXPECT_STREQ(t.fontName, "Helv");
    EXPECT_EQ(t.pointSize, 8);
}

TEST(ProgHotTemplate, ControlsInTemplateOrder) {
    struct Item {
        WORD id;
        const char* className;
        const char* text;
        short x, y, cx, cy;
        DWORD kind;  // the control's own style bits and tab stop
    };
    const Item expected[] = {
        {100, "STATIC", "Program Hot Keys ( ALT, CNTRL, SHIFT ) + Key ", 2, 5, 194, 11, SS_CENTER},
        {1, "BUTTON", "OK", 152, 20, 39, 11, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {205, "STATIC", "Alt A", 8, 28, 119, 10, SS_CENTER},
        {2, "BUTTON", "Cancel", 152, 32, 39, 11, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {139, "BUTTON", "Hot Keys Selected ", 4, 16, 128, 27, BS_GROUPBOX | WS_TABSTOP},
    };
    const tz::DialogTemplate& t = HKDialogs[0];
    ASSERT_EQ(t.itemCount, std::size(expected));
    for (std::size_t i = 0; i < t.itemCount; ++i) {
        const tz::DialogItemTemplate& item = t.items[i];
        const Item& e = expected[i];
        EXPECT_EQ(item.id, e.id) << i;
        EXPECT_STREQ(item.className, e.className) << i;
        EXPECT_STREQ(item.text, e.text) << i;
        EXPECT_EQ(item.x, e.x) << i;
        EXPECT_EQ(item.y, e.y) << i;
        EXPECT_EQ(item.cx, e.cx) << i;
        EXPECT_EQ(item.cy, e.cy) << i;
        EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | e.kind) << i;
    }
}

TEST(KeyNameTable, IdsWithinTheTwoRanges) {
    for (std::size_t i = 0; i < cHKStrings; ++i) {
        UINT id = HKStrings[i].id;
        EXPECT_TRUE(id >= 537 && id <= 631) << id;
        EXPECT_GT(std::strlen(HKStrings[i].text), 0u) << id;
        if (i > 0) {
            EXPECT_LT(HKStrings[i - 1].id, id) << "each id once";
        }
    }
    EXPECT_EQ(cHKStrings, 48u);
}

}  // namespace

// The check of a front-end's dialog template against the table of its dialog: the string that
// names it, the frame of the dialog and every control in template order.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "tzmodule.h"
#include "tzwin.h"

namespace tzfe {

inline constexpr DWORD CV = WS_CHILD | WS_VISIBLE;
inline constexpr WORD NOID = tz::kNoControlId;

// One row of a dialog's table.
struct ItemSpec {
    WORD id;
    const char* cls;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
};

// String 1000 is the only string and names the only template, which is called `name`.
inline void ExpectNamedByString1000(const tz::StringResource* strings, std::size_t nStrings,
                                    const tz::DialogTemplate* dialogs, std::size_t nDialogs, const char* name) {
    ASSERT_EQ(nStrings, 1u);
    EXPECT_EQ(strings[0].id, 1000u);
    EXPECT_STREQ(strings[0].text, name);
    ASSERT_EQ(nDialogs, 1u);
    EXPECT_STREQ(dialogs[0].name, strings[0].text);
}

// A modal frame with a caption and no system menu, at this place and size in dialog units.
inline void ExpectModalFrame(const tz::DialogTemplate& t, const char* caption, short x, short y, short cx, short cy) {
    EXPECT_STREQ(t.caption, caption);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.y, y);
    EXPECT_EQ(t.cx, cx);
    EXPECT_EQ(t.cy, cy);
    EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME);  // no system menu
}

// Every control as the table has it, in template order; none starts a group and no push button
// is a default one.
template <std::size_t N>
void ExpectItems(const tz::DialogTemplate& t, const ItemSpec (&items)[N]) {
    ASSERT_EQ(t.itemCount, N);
    for (std::size_t i = 0; i < t.itemCount; i++) {
        const tz::DialogItemTemplate& got = t.items[i];
        const ItemSpec& want = items[i];
        SCOPED_TRACE("item " + std::to_string(i) + " \"" + want.text + "\" id " + std::to_string(want.id));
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

}  // namespace tzfe

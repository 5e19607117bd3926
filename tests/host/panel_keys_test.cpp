// Type-ahead without a screen: how typed letters make a prefix, and which item it finds.
#include "host/panel_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tz::host::findByPrefix;
using tz::host::ItemNames;
using tz::host::TypeAhead;
using namespace std::chrono_literals;

TEST(TypeAhead, LettersTypedQuicklyMakeOnePrefixAndAPauseStartsANewOne) {
    TypeAhead typed;
    const auto t0 = TypeAhead::Clock::time_point{} + 1h;
    EXPECT_EQ(typed.type('b', t0), "b");
    EXPECT_TRUE(typed.fresh());
    EXPECT_EQ(typed.type('e', t0 + 300ms), "be");
    EXPECT_FALSE(typed.fresh());
    // The pause is counted from the last letter, not the first.
    EXPECT_EQ(typed.type('t', t0 + 300ms + TypeAhead::kPause), "bet");
    EXPECT_EQ(typed.type('g', t0 + 301ms + 2 * TypeAhead::kPause), "g");
    EXPECT_TRUE(typed.fresh());
    typed.clear();
    EXPECT_EQ(typed.type('x', t0 + 302ms + 2 * TypeAhead::kPause), "x");
}

TEST(TypeAhead, FindsTheFirstItemFromWhereItStartsWrappingByEitherNameWithoutCase) {
    const std::vector<ItemNames> items = {
        {"", ""},  // ..
        {"ALPHA.TXT", "ALPHA.TXT"},
        {"BETA.TXT", "BETA.TXT"},
        {"BETTER.TXT", "BETTER.TXT"},
        {"MYLETT~1.TXT", "My letter.txt"},
        {"\xC9T\xC9.TXT", "\xC9t\xE9.txt"},  // Été.txt in the character set
    };
    struct Case {
        const char* prefix;
        int from;
        int found;
    };
    const Case cases[] = {
        {"b", 0, 2},      {"b", 3, 3}, {"b", 4, 2},         {"bett", 0, 3}, {"BETA", 3, 2}, {"my l", 0, 4},
        {"mylett", 0, 4}, {"a", 9, 1}, {"\xE9t\xE9", 0, 5}, {"q", 0, -1},   {"", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findByPrefix(items, c.from, c.prefix), c.found) << c.prefix << " from " << c.from;
    EXPECT_EQ(findByPrefix({}, 0, "a"), -1);
}

TEST(HotKeyTakes, AKeyWhoseEntryIsInUseAndWhoseModifiersAreHeld) {
    tz::host::HostSettings s;
    s.rows.resize(2);
    s.rows[0][3] = {true, VK_F1 + 4, 0, "F5", "x"};
    s.rows[1][0] = {true, VK_F1 + 7, HK_CTRL, "Ctl F8", "y"};
    s.rows[1][1] = {false, VK_F1 + 5, 0, "F6 not in use", "z"};
    struct Case {
        WORD key;
        bool alt, shift, ctrl;
        bool taken;
    };
    const Case cases[] = {
        {VK_F1 + 4, false, false, false, true},  {VK_F1 + 4, false, true, true, true},
        {VK_F1 + 7, false, false, false, false}, {VK_F1 + 7, false, false, true, true},
        {VK_F1 + 5, false, false, false, false}, {VK_F1 + 6, false, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tz::host::isHotKey(s, c.key, c.alt, c.shift, c.ctrl), c.taken) << c.key << c.alt << c.shift << c.ctrl;
}

TEST(KeyBar, TheLongestTextThatFits) {
    const std::pair<int, std::string> cases[] = {
        {17, ""},
        {18, "F5 F6 F7 F8: files"},
        {33, "F5 Copy F6 Move F7 MkDir F8 Del"},
        {34, "F5 Copy F6 Move F7 MkDir F8 Delete"},
        {42, "F3 View F5 Copy F6 Move F7 MkDir F8 Delete"},
        {200, "F3 View  F4 Edit  F5 Copy  F6 Move  F7 MkDir  F8 Delete  Alt+. Hidden  Ctrl+G Go to  Alt+T Test"},
    };
    for (const auto& [width, text] : cases) EXPECT_EQ(tz::host::keyBarText(width), text) << width;
}

}  // namespace

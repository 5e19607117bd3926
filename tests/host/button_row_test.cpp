// What the status line says of a key just given to an entry, over settings made by hand; keys are
// letters, whose names need no string table.
#include "host/button_row.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tz::host::ButtonEntry;
using tz::host::HostSettings;

TEST(ProgrammedKeyNote, FollowsTheTrapsOrderAndItsModifierRule) {
    struct Placed {
        int row, entry;
        ButtonEntry e;
    };
    struct Case {
        const char* name;
        std::vector<Placed> others;
        Placed given;
        std::string note;
    };
    const ButtonEntry ctrlB{true, 'B', HK_CTRL, "Given", "x"};
    const Case cases[] = {
        {"nothing else", {}, {0, 3, ctrlB}, ""},
        {"not in use: never a hot key", {}, {0, 3, {false, 'B', HK_CTRL, "Given", "x"}}, ""},
        {"a key of 0 is no key", {}, {0, 3, {true, 0, HK_CTRL, "Given", "x"}}, ""},
        {"the same key in the same row before",
         {{0, 1, {true, 'B', HK_CTRL, "Other", "y"}}},
         {0, 3, ctrlB},
         "Ctl B is also on Other (row 1): Other fires, not this one."},
        {"the same key in a row before",
         {{0, 11, {true, 'B', HK_CTRL, "Other", "y"}}},
         {1, 0, ctrlB},
         "Ctl B is also on Other (row 1): Other fires, not this one."},
        {"the same key after",
         {{1, 0, {true, 'B', HK_CTRL, "Other", "y"}}},
         {0, 11, ctrlB},
         "Ctl B is also on Other (row 2): this one fires, not Other."},
        {"higher modifier bits are not looked at",
         {{0, 1, {true, 'B', HK_CTRL | 8, "Other", "y"}}},
         {0, 3, ctrlB},
         "Ctl B is also on Other (row 1): Other fires, not this one."},
        {"more modifiers before: each fires alone",
         {{0, 1, {true, 'B', HK_CTRL | HK_SHIFT, "Other", "y"}}},
         {0, 3, ctrlB},
         ""},
        {"more modifiers after: the given one takes them",
         {{0, 5, {true, 'B', HK_CTRL | HK_SHIFT, "Other", "y"}}},
         {0, 3, ctrlB},
         "Ctl B overlaps Ctl Shift B on Other (row 1): this one fires, not Other."},
        {"the first of several is named",
         {{0, 0, {true, 'B', HK_CTRL, "First", ""}}, {0, 1, {true, 'B', 0, "Second", ""}}},
         {0, 3, ctrlB},
         "Ctl B is also on First (row 1): First fires, not this one."},
        {"no label: the command; neither: the button",
         {{0, 0, {true, 'B', HK_CTRL, "", ""}}},
         {0, 3, ctrlB},
         "Ctl B is also on button 1 (row 1): button 1 fires, not this one."},
        {"a long name is cut",
         {{0, 0, {true, 'B', HK_CTRL, "", "lharc a D:\\ARCHIVE\\ALL"}}},
         {0, 3, ctrlB},
         "Ctl B is also on lharc a D:\\AR... (row 1): lharc a D:\\AR... fires, not this one."},
        {"Alt alone is enough", {}, {0, 3, {true, 'B', HK_ALT, "Given", "x"}}, ""},
        {"a bare digit",
         {},
         {0, 3, {true, '7', 0, "Given", "x"}},
         "Without Alt or Ctrl, 7 fires in every field of every dialog."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSettings s;
        s.rows.resize(2);
        for (const Placed& p : c.others)
            s.rows[static_cast<std::size_t>(p.row)][static_cast<std::size_t>(p.entry)] = p.e;
        s.rows[static_cast<std::size_t>(c.given.row)][static_cast<std::size_t>(c.given.entry)] = c.given.e;
        EXPECT_EQ(tz::host::programmedKeyNote(s, c.given.row, c.given.entry), c.note);
    }
}

TEST(ProgrammedKeyNote, AnEntryOutsideTheRowsHasNothingToSay) {
    HostSettings s;
    s.rows.resize(1);
    s.rows[0][0] = {true, 'B', 0, "A", ""};
    for (auto [row, entry] : {std::pair{1, 0}, {-1, 0}, {0, 12}, {0, -1}})
        EXPECT_EQ(tz::host::programmedKeyNote(s, row, entry), "") << row << " " << entry;
}

}  // namespace

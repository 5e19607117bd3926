// A dialog taller than the screen laid on fewer rows, on looks made by hand: which rows go and in
// what order, what never goes, where the entries are then shown, and which screen row a shown
// cell stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/cells/cell_painter.h"
#include "drivers/cells/row_layout.h"

namespace tz::cells {
namespace {

constexpr HWND kDialog = 7;

ControlLook at(LookKind kind, Rect cells, const char* text = "", HWND window = 0) {
    ControlLook look;
    look.window = window;
    look.kind = kind;
    look.cells = cells;
    look.labelCells = cells.w;
    look.text = text;
    look.clip = Rect{1, 1, 20, 10};  // the dialog's client area
    return look;
}

// A dialog of 12 rows: blank rows 1, 2 and 4; a group box on rows 5 to 7; a black line across on
// row 8; a list box on rows 9 and 10. Lines run down beside everything on column 20.
WindowLook tallDialog() {
    WindowLook w;
    w.window = kDialog;
    w.dialog = true;
    w.active = true;
    w.cells = Rect{0, 0, 22, 12};
    ControlLook frame = at(LookKind::Frame, w.cells, "Tall", kDialog);
    frame.captioned = true;
    frame.clip = Rect{-1000, -1000, 2000, 2000};
    w.entries = {
        frame,
        at(LookKind::BlackRect, {20, 1, 1, 10}, "", 8),
        at(LookKind::CheckBox, {2, 3, 10, 1}, "First", 9),
        at(LookKind::GroupBox, {1, 5, 18, 3}, "Group", 10),
        at(LookKind::CheckBox, {2, 6, 10, 1}, "Second", 11),
        at(LookKind::BlackRect, {1, 8, 18, 1}, "", 12),
        at(LookKind::ListBox, {2, 9, 10, 2}, "", 13),
    };
    w.entries.back().items = {{"one"}, {"two"}};
    return w;
}

struct DropCase {
    const char* name;
    int screenHeight;
    std::vector<int> rows;  // the screen rows shown, top to bottom
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class RowsLaidCloser : public ::testing::TestWithParam<DropCase> {};

TEST_P(RowsLaidCloser, DropBlankRowsFirstThenLinesAcrossAndNothingElse) {
    const DropCase& c = GetParam();
    const RowLayout layout = layRowsCloser({tallDialog()}, c.screenHeight);
    ASSERT_EQ(layout.looks.size(), 1u);
    std::vector<int> rows;
    if (layout.closer.empty()) {
        for (int y = 0; y < 12; ++y) rows.push_back(y);
    } else {
        ASSERT_EQ(layout.closer.size(), 1u);
        rows = layout.closer[0].rows;
        EXPECT_EQ(layout.closer[0].shown.h, static_cast<int>(rows.size()));
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(layout.looks[0].cells.h, static_cast<int>(c.rows.size()));
    // Each shown row stands for its screen row, in the dialog and on either side of it.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(layout.screenRow(5, static_cast<int>(i)), rows[i]) << i;
    EXPECT_EQ(layout.screenRow(40, 3), 3);  // beside the dialog
}

INSTANTIATE_TEST_SUITE_P(
    Heights, RowsLaidCloser,
    ::testing::Values(DropCase{"Fits", 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      DropCase{"OneRowOfTheLongestBlankRunTheLowestFirst", 11, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      DropCase{"ThenTheLowestOfTheSingleBlankRows", 10, {0, 1, 3, 5, 6, 7, 8, 9, 10, 11}},
                      DropCase{"EveryBlankRow", 9, {0, 3, 5, 6, 7, 8, 9, 10, 11}},
                      DropCase{"ThenTheLineAcross", 8, {0, 3, 5, 6, 7, 9, 10, 11}},
                      // labels, frames' lines across and a list's rows stay: the dialog stays taller
                      DropCase{"NoMore", 5, {0, 3, 5, 6, 7, 9, 10, 11}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowLayout, EntriesKeepTheirColumnsAndOrderAndALineOnRowsThatWentIsLeftOut) {
    const WindowLook before = tallDialog();
    const RowLayout layout = layRowsCloser({before}, 8);
    const WindowLook& after = layout.looks[0];
    ASSERT_EQ(after.entries.size(), before.entries.size() - 1);  // the line across is gone
    const std::vector<HWND> order = {kDialog, 8, 9, 10, 11, 13};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const ControlLook& e = after.entries[i];
        EXPECT_EQ(e.window, order[i]) << i;
        const ControlLook* was = nullptr;
        for (const ControlLook& b : before.entries)
            if (b.window == e.window)
                was = &b;
        ASSERT_NE(was, nullptr);
        EXPECT_EQ(e.cells.x, was->cells.x) << i;
        EXPECT_EQ(e.cells.w, was->cells.w) << i;
    }
    EXPECT_EQ(after.entries[2].cells.y, 1);  // "First", on row 3 before
    EXPECT_EQ(after.entries[3].cells.y, 2);  // the group from row 5, 3 rows high
    EXPECT_EQ(after.entries[3].cells.h, 3);
    EXPECT_EQ(after.entries[5].cells.y, 5);  // the list, both rows
    EXPECT_EQ(after.entries[5].cells.h, 2);
    EXPECT_EQ(after.entries[1].cells.y, 1);  // the line down, on the rows that stayed
    EXPECT_EQ(after.entries[1].cells.h, 6);
    EXPECT_EQ(after.entries[2].clip.y, 1);  // the client area, on the rows that stayed
    EXPECT_EQ(after.entries[2].clip.h, 6);

    Canvas canvas = paintScreen(layout.looks, 22, 8);
    EXPECT_EQ(canvas.toText(),
              "+------- Tall -------+\n"
              "| [ ] First         ||\n"
              "|+Group-----------+ ||\n"
              "||[ ] Second      | ||\n"
              "|+----------------+ ||\n"
              "|  one              ||\n"
              "|  two              ||\n"
              "+--------------------+\n");
}

TEST(RowLayout, ABlankRowBetweenTwoFramesStaysSoThatTheyDoNotTouch) {
    WindowLook w;
    w.window = kDialog;
    w.dialog = true;
    w.cells = Rect{0, 0, 12, 8};
    ControlLook frame = at(LookKind::Frame, w.cells, "", kDialog);
    frame.clip = Rect{-1000, -1000, 2000, 2000};
    w.entries = {frame, at(LookKind::GroupBox, {1, 1, 10, 2}, "A", 2), at(LookKind::GroupBox, {1, 4, 10, 3}, "B", 3),
                 at(LookKind::CheckBox, {2, 5, 8, 1}, "In B", 4)};
    // Row 3 between A's bottom line and B's top line is blank, and the only one.
    const RowLayout layout = layRowsCloser({w}, 7);
    EXPECT_TRUE(layout.closer.empty());
    EXPECT_EQ(layout.looks[0].cells.h, 8);
}

TEST(RowLayout, OnlyDialogsAreLaidCloser) {
    WindowLook w = tallDialog();
    w.dialog = false;
    const RowLayout layout = layRowsCloser({w}, 8);
    EXPECT_TRUE(layout.closer.empty());
    EXPECT_EQ(layout.looks[0].cells.h, 12);
}

TEST(RowLayout, AWindowOverALaidCloserDialogKeepsItsRows) {
    WindowLook box;
    box.window = 30;
    box.dialog = true;
    box.cells = Rect{2, 1, 8, 3};
    ControlLook frame = at(LookKind::Frame, box.cells, "", 30);
    frame.clip = Rect{-1000, -1000, 2000, 2000};
    box.entries = {frame};
    const RowLayout layout = layRowsCloser({tallDialog(), box}, 8);
    ASSERT_EQ(layout.closer.size(), 1u);
    EXPECT_EQ(layout.looks[1].cells.y, box.cells.y);
    EXPECT_EQ(layout.looks[1].cells.h, box.cells.h);
    EXPECT_EQ(layout.screenRow(3, 2), 2);   // in the box over the dialog
    EXPECT_EQ(layout.screenRow(15, 2), 5);  // in the dialog beside the box: its group's top line
}

}  // namespace
}  // namespace tz::cells

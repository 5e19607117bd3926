// The cell painter on looks made by hand: where the caret stands, and what a few kinds draw.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "drivers/cells/cell_painter.h"

namespace tz::cells {
namespace {

// Gives a look whose label is as wide as the control and whose clip is a full 80 by 25 screen, so
// nothing is cut off unless a test narrows it.
ControlLook at(LookKind kind, Rect cells) {
    ControlLook look;
    look.kind = kind;
    look.cells = cells;
    look.labelCells = cells.w;
    look.clip = Rect{0, 0, 80, 25};
    return look;
}

// An empty caret means that no caret is to be shown.
struct CaretCase {
    const char* name;
    ControlLook look;
    std::optional<CellPoint> caret;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CaretCase& c, std::ostream* os) { *os << c.name; }

// Each push_back copies the look as it stands, and the next case changes the same variable, so
// reordering the steps changes the cases.
std::vector<CaretCase> caretCases() {
    std::vector<CaretCase> cases;
    ControlLook edit = at(LookKind::EditField, {10, 4, 8, 1});
    edit.text = "abc";
    edit.caret = 2;
    cases.push_back({"edit caret in view", edit, CellPoint{12, 4}});
    edit.text = "abcdefghijkl";
    // Offset 12 from column 10 would be column 22, but the field covers 10 to 17, so the caret is
    // held at 17.
    edit.caret = 12;
    cases.push_back({"edit caret past the width keeps the last cell", edit, CellPoint{17, 4}});
    ControlLook list = at(LookKind::ListBox, {2, 3, 10, 4});
    list.items = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}};
    list.topIndex = 2;
    // Item 4 with item 2 on top is two rows down: 3 + 2 = row 5.
    list.caretIndex = 4;
    cases.push_back({"list caret item", list, CellPoint{2, 5}});
    list.caretIndex = -1;
    cases.push_back({"list without a caret item: its first row", list, CellPoint{2, 3}});
    list.topIndex = 0;
    // Item 5 would stand on row 3 + 5 = 8, while the list covers rows 3 to 6.
    list.caretIndex = 5;
    cases.push_back({"list caret item below the rows", list, std::nullopt});
    cases.push_back({"push button", at(LookKind::PushButton, {1, 1, 8, 1}), std::nullopt});
    return cases;
}

class CaretCell : public ::testing::TestWithParam<CaretCase> {};

TEST_P(CaretCell, StandsWhereTheControlsCaretIs) { EXPECT_EQ(caretCell(GetParam().look), GetParam().caret); }

INSTANTIATE_TEST_SUITE_P(Looks, CaretCell, ::testing::ValuesIn(caretCases()));

std::string row(const Canvas& canvas, int y) {
    std::string out;
    for (int x = 0; x < canvas.width(); ++x)
        out += canvas.at(x, y).ch;
    return out;
}

TEST(CellPainter, DrawsEachKindFromItsLookAlone) {
    Canvas canvas(20, 6);
    ControlLook check = at(LookKind::CheckBox, {0, 0, 8, 1});
    check.text = "Check";
    check.checked = true;
    // "[X] Check" takes 9 cells and the control has 8; the wider label lets the final k appear.
    check.labelCells = 12;   // its label runs on past its own width
    paint(canvas, check);
    ControlLook button = at(LookKind::DefaultPushButton, {0, 1, 10, 1});
    button.text = "OK";
    // The brackets leave 8 cells, so "OK" gets 3 blanks on each side and its first letter, the
    // mnemonic, falls on column 4.
    button.mnemonic = 0;
    paint(canvas, button);
    ControlLook field = at(LookKind::EditField, {0, 2, 10, 1});
    field.text = "******";
    paint(canvas, field);
    ControlLook list = at(LookKind::ListBox, {0, 3, 12, 2});
    list.items = {{"one\tx"}, {"two"}, {"three"}};
    list.caretIndex = 1;
    // The bar takes the last of the 12 columns, and the third item has no row to stand on.
    list.scrollBar = true;
    paint(canvas, list);
    EXPECT_EQ(row(canvas, 0).substr(0, 9), "[X] Check");
    EXPECT_EQ(row(canvas, 1).substr(0, 10), "[   OK   ]");
    EXPECT_EQ(canvas.at(4, 1).style, CellStyle::Mnemonic);
    EXPECT_EQ(row(canvas, 2).substr(0, 10), "******____");
    EXPECT_EQ(row(canvas, 3).substr(0, 12), " one     x |");   // the tab goes to the text's column 8
    EXPECT_EQ(row(canvas, 4).substr(0, 12), ">two       v");
}

TEST(CellPainter, AChildDrawsOnlyInsideItsClip) {
    Canvas canvas(20, 2);
    ControlLook text = at(LookKind::StaticText, {0, 0, 20, 1});
    text.text = "a long static text";
    // The control is 20 cells wide, but the clip ends after 6, which is just "a long"; the other
    // cells stay blank.
    text.clip = Rect{0, 0, 6, 1};
    paint(canvas, text);
    EXPECT_EQ(row(canvas, 0), "a long              ");
}

}  // namespace
}  // namespace tz::cells

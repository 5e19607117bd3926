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

void PrintTo(const CaretCase& c, std::ostream* os) {
    *os << c.name;
}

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

TEST_P(CaretCell, StandsWhereTheControlsCaretIs) {
    EXPECT_EQ(caretCell(GetParam().look), GetParam().caret);
}

INSTANTIATE_TEST_SUITE_P(Looks, CaretCell, ::testing::ValuesIn(caretCases()));

std::string row(const Canvas& canvas, int y) {
    std::string out;
    for (int x = 0; x < canvas.width(); ++x) out += canvas.at(x, y).ch;
    return out;
}

TEST(CellPainter, DrawsEachKindFromItsLookAlone) {
    Canvas canvas(20, 6);
    ControlLook check = at(LookKind::CheckBox, {0, 0, 8, 1});
    check.text = "Check";
    check.checked = true;
    check.labelCells = 12;  // its label runs on past its own width
    paint(canvas, check);
    ControlLook button = at(LookKind::DefaultPushButton, {0, 1, 10, 1});
    button.text = "OK";
    button.mnemonic = 0;
    paint(canvas, button);
    ControlLook field = at(LookKind::EditField, {0, 2, 10, 1});
    field.text = "******";
    paint(canvas, field);
    ControlLook list = at(LookKind::ListBox, {0, 3, 12, 2});
    list.items = {{"one\tx"}, {"two"}, {"three"}};
    list.caretIndex = 1;
    list.scrollBar = true;
    paint(canvas, list);
    EXPECT_EQ(row(canvas, 0).substr(0, 9), "[X] Check");
    EXPECT_EQ(row(canvas, 1).substr(0, 10), "[   OK   ]");
    EXPECT_EQ(canvas.at(4, 1).style, CellStyle::Mnemonic);
    EXPECT_EQ(row(canvas, 2).substr(0, 10), "******____");
    EXPECT_EQ(row(canvas, 3).substr(0, 12), " one     x |");  // the tab goes to the text's column 8
    EXPECT_EQ(row(canvas, 4).substr(0, 12), ">two       v");
}

TEST(CellPainter, AnItemShownAsTheHostNamesItKeepsItsColumnsAndItsOwnCharacters) {
    Canvas canvas(24, 2);
    ControlLook list = at(LookKind::ListBox, {0, 0, 24, 2});
    list.tabStops = {6};
    // "Łódź", then a letter of two cells and a combining mark, neither of which takes one cell.
    list.items = {{"ABC~1\t??d?", false,
                   "ABC~1\t\xC5\x81\xC3\xB3"
                   "d\xC5\xBA \xE4\xB8\xAD"
                   "e\xCC\x81"},
                  {"plain\tx"}};
    list.caretIndex = 1;
    paint(canvas, list);
    EXPECT_EQ(row(canvas, 0).substr(0, 15),
              " ABC~1 ?\xF3"
              "d? ?e?");
    EXPECT_EQ(canvas.at(7, 0).wide, U'\u0141');  // Ł, which the set has no place for
    EXPECT_EQ(canvas.at(8, 0).wide, 0u);         // ó, which it has
    EXPECT_EQ(canvas.at(10, 0).wide, U'\u017A');
    EXPECT_EQ(canvas.at(12, 0).wide, 0u);
    EXPECT_EQ(canvas.at(14, 0).wide, 0u);
    EXPECT_EQ(row(canvas, 1).substr(0, 8), ">plain x");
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

// A dialog of 24 by 8 cells holding a group box on rows 1 to 6 and a list box of two rows in it,
// with `beside` drawn where it is given.
WindowLook listDialog(Rect list, std::optional<ControlLook> beside = std::nullopt) {
    WindowLook w;
    w.window = 1;
    w.dialog = true;
    w.cells = Rect{0, 0, 24, 8};
    ControlLook frame = at(LookKind::Frame, w.cells);
    frame.window = 1;
    frame.clip = Rect{-100, -100, 200, 200};
    ControlLook group = at(LookKind::GroupBox, {1, 1, 22, 6});
    group.window = 2;
    group.text = "Masks";
    ControlLook box = at(LookKind::ListBox, list);
    box.window = 3;
    box.items = {{"A.TXT"}, {"B.TXT"}};
    w.entries = {frame, group, box};
    for (ControlLook& e : w.entries)
        if (e.window != 1)
            e.clip = Rect{1, 1, 22, 6};
    if (beside) {
        beside->window = 4;
        beside->clip = Rect{1, 1, 22, 6};
        w.entries.push_back(*beside);
    }
    return w;
}

struct ListFrameCase {
    const char* name;
    WindowLook window;
    const char* picture;
};

void PrintTo(const ListFrameCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ListFrameCase> listFrameCases() {
    ControlLook field = at(LookKind::EditField, {2, 4, 5, 1});
    ControlLook wide = at(LookKind::StaticText, {2, 3, 4, 1});
    wide.text = "Runs on";
    wide.labelCells = 8;  // its label runs on into the ring
    return {
        {"InsideItsGroupTheFrameJoinsTheGroupsLowerLine", listDialog({10, 4, 8, 2}, field),
         "+----------------------+\n"
         "|+Masks---------------+|\n"
         "||                    ||\n"
         "||       +--------+   ||\n"
         "||_____  | A.TXT  |   ||\n"
         "||       | B.TXT  |   ||\n"
         "|+-------+--------+---+|\n"
         "+----------------------+\n"},
        {"InTheMiddleOfItsGroup", listDialog({10, 3, 8, 2}),
         "+----------------------+\n"
         "|+Masks---------------+|\n"
         "||       +--------+   ||\n"
         "||       | A.TXT  |   ||\n"
         "||       | B.TXT  |   ||\n"
         "||       +--------+   ||\n"
         "|+--------------------+|\n"
         "+----------------------+\n"},
        {"NotOnItsGroupsLabelLine", listDialog({10, 2, 8, 2}),
         "+----------------------+\n"
         "|+Masks---------------+|\n"
         "||         A.TXT      ||\n"
         "||         B.TXT      ||\n"
         "||                    ||\n"
         "||                    ||\n"
         "|+--------------------+|\n"
         "+----------------------+\n"},
        {"NotOverALabelThatRunsOn", listDialog({7, 4, 8, 2}, wide),
         "+----------------------+\n"
         "|+Masks---------------+|\n"
         "||                    ||\n"
         "||Runs on             ||\n"
         "||      A.TXT         ||\n"
         "||      B.TXT         ||\n"
         "|+--------------------+|\n"
         "+----------------------+\n"},
    };
}

class ListFrame : public ::testing::TestWithParam<ListFrameCase> {};

TEST_P(ListFrame, StandsAroundTheListWhereNothingElseDraws) {
    EXPECT_EQ(paintScreen({GetParam().window}, 24, 8).toText(), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(Looks, ListFrame, ::testing::ValuesIn(listFrameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellPainter, AListAtTheEdgeOfItsClipHasNoFrame) {
    // Two lists side by side filling their window's client area, as the host's panels do.
    WindowLook w;
    w.window = 1;
    w.cells = Rect{0, 0, 12, 4};
    ControlLook frame = at(LookKind::Frame, w.cells);
    frame.window = 1;
    w.entries = {frame};
    for (int i = 0; i < 2; ++i) {
        ControlLook list = at(LookKind::ListBox, {1 + 5 * i, 1, 5, 2});
        list.window = static_cast<HWND>(2 + i);
        list.clip = Rect{1, 1, 10, 2};
        list.items = {{i ? "b" : "a"}};
        w.entries.push_back(list);
    }
    EXPECT_FALSE(listFrame(w, w.entries[1]).has_value());
    EXPECT_FALSE(listFrame(w, w.entries[2]).has_value());
    EXPECT_EQ(paintScreen({w}, 12, 4).toText(),
              "+----------+\n"
              "| a    b   |\n"
              "|          |\n"
              "+----------+\n");
}

}  // namespace
}  // namespace tz::cells

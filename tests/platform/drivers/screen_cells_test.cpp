// How the runtime's cells look at a terminal: line-drawing characters where frames meet (and not
// across windows lying over each other), attributes that read without colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/terminal/screen_cells.h"
#include "drivers/terminal/viewport.h"

namespace {

using namespace tz::term;
using tz::Canvas;
using tz::CellStyle;

// The glyphs of a canvas as text: the box characters for the glyphs, the cell's own character else.
std::vector<std::string> glyphs(const Canvas& c, const CellOwners* owners = nullptr) {
    std::vector<std::string> rows;
    for (int y = 0; y < c.height(); ++y) {
        std::string row;
        for (int x = 0; x < c.width(); ++x) {
            switch (frameGlyph(c, x, y, owners)) {
                case Glyph::None:
                    row += c.at(x, y).ch;
                    break;
                case Glyph::HLine:
                    row += "─";
                    break;
                case Glyph::VLine:
                    row += "│";
                    break;
                case Glyph::UpperLeft:
                    row += "┌";
                    break;
                case Glyph::UpperRight:
                    row += "┐";
                    break;
                case Glyph::LowerLeft:
                    row += "└";
                    break;
                case Glyph::LowerRight:
                    row += "┘";
                    break;
                case Glyph::LeftTee:
                    row += "├";
                    break;
                case Glyph::RightTee:
                    row += "┤";
                    break;
                case Glyph::TopTee:
                    row += "┬";
                    break;
                case Glyph::BottomTee:
                    row += "┴";
                    break;
                case Glyph::Cross:
                    row += "┼";
                    break;
                case Glyph::Block:
                    row += "█";
                    break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(ScreenCells, AFrameWithACaptionAndAGroupBoxWithATitle) {
    Canvas c(12, 5);
    c.frame(0, 0, 12, 5);
    c.text(4, 0, " Ab ", 4, CellStyle::Caption);
    c.frame(2, 1, 6, 3);
    c.text(3, 1, "Gr", 2, CellStyle::Frame);
    EXPECT_EQ(glyphs(c), (std::vector<std::string>{
                             "┌─── Ab ───┐",
                             "│ ┌Gr──┐   │",
                             "│ │    │   │",
                             "│ └────┘   │",
                             "└──────────┘",
                         }));
}

TEST(ScreenCells, FramesThatTouchJoinAndTextKeepsItsCharacters) {
    Canvas c(7, 3);
    c.frame(0, 0, 4, 3);
    c.frame(3, 0, 4, 3);
    c.text(1, 1, "-|", 2, CellStyle::Normal);  // text that looks like lines stays text
    EXPECT_EQ(glyphs(c), (std::vector<std::string>{
                             "┌──┬──┐",
                             "│-|│  │",
                             "└──┴──┘",
                         }));
}

TEST(ScreenCells, AVerticalLineBesideACornerDoesNotMakeItATee) {
    Canvas c(4, 3);
    c.frame(0, 0, 3, 3);
    c.fill(3, 0, 1, 3, '|', CellStyle::Line);
    EXPECT_EQ(glyphs(c), (std::vector<std::string>{"┌─┐│", "│ ││", "└─┘│"}));
}

TEST(ScreenCells, ADialogOverAWindowKeepsItsOwnCorners) {
    Canvas c(8, 4);
    c.frame(0, 0, 8, 4);  // the window below
    c.frame(3, 1, 5, 3);  // a dialog over its right part
    CellOwners owners(8, 4);
    owners.fill(0, 0, 8, 4, 0);
    owners.fill(3, 1, 5, 3, 1);
    EXPECT_EQ(glyphs(c, &owners), (std::vector<std::string>{
                                      "┌──────┐",
                                      "│  ┌───┐",
                                      "│  │   │",
                                      "└──└───┘",
                                  }));
    // Without owners the frames would run into each other.
    EXPECT_NE(glyphs(c)[1], "│  ┌───┐");
}

TEST(ScreenCells, BlackRectanglesAndACornerOfNothing) {
    Canvas c(3, 2);
    c.fill(0, 0, 2, 2, '#', CellStyle::Line);
    c.put(2, 0, '+', CellStyle::Frame);
    auto g = glyphs(c);
    EXPECT_EQ(g[0], "██+");
}

TEST(ScreenCells, StylesReadWithoutColours) {
    EXPECT_TRUE(lookOf(CellStyle::Focused).reverse);
    EXPECT_TRUE(lookOf(CellStyle::Selected).bold);
    EXPECT_TRUE(lookOf(CellStyle::Caption).bold);
    EXPECT_TRUE(lookOf(CellStyle::Mnemonic).underline);
    EXPECT_TRUE(lookOf(CellStyle::Disabled).dim);
    EXPECT_EQ(lookOf(CellStyle::Normal), Look{});
    // Focused and selected list rows differ from each other and from plain ones.
    EXPECT_NE(lookOf(CellStyle::Focused), lookOf(CellStyle::Selected));
    EXPECT_NE(lookOf(CellStyle::Selected), lookOf(CellStyle::Normal));
}

TEST(ScreenCells, AMnemonicTakesTheColoursOfItsTextAndTheDesktopIsWhereNoWindowIs) {
    Canvas c(6, 1);
    c.text(0, 0, "[ OK ]", 6, CellStyle::Button);
    c.put(2, 0, 'O', CellStyle::Mnemonic);
    CellOwners owners(6, 1);
    owners.fill(0, 0, 5, 1, 0);
    ScreenCell m = screenCellAt(c, 2, 0, owners);
    EXPECT_TRUE(m.look.underline);
    EXPECT_EQ(m.look.palette, Palette::Button);
    EXPECT_EQ(m.ch, U'O');
    Canvas blank(2, 1);
    EXPECT_EQ(screenCellAt(blank, 0, 0, CellOwners(2, 1)).look.palette, Palette::Desktop);
    CellOwners covered(2, 1);
    covered.fill(0, 0, 2, 1, 0);
    EXPECT_EQ(screenCellAt(blank, 0, 0, covered).look.palette, Palette::Normal);
}

TEST(ScreenCells, Windows1252CharactersBecomeTheirCodePoints) {
    EXPECT_EQ(codePointOf('A'), U'A');
    EXPECT_EQ(codePointOf('\xE9'), U'\u00E9');
    EXPECT_EQ(codePointOf('\x80'), U'\u20AC');
    EXPECT_EQ(codePointOf('\x81'), U'?');  // unassigned
    Canvas c(1, 1);
    c.put(0, 0, '\x07');
    EXPECT_EQ(screenCellAt(c, 0, 0, CellOwners(1, 1)).ch, U'?');  // a control byte never reaches the terminal
}

TEST(Viewport, ASmallTerminalShowsThePartWithTheFocusAndSaysSo) {
    struct {
        int termW, termH, screenW, screenH;
        std::optional<tz::Rect> keep;
        View previous;
        View expected;
    } cases[] = {
        // Everything fits: no status line.
        {100, 40, 100, 40, tz::Rect{70, 30, 10, 1}, {}, {0, 0, 100, 40, false}},
        // Too narrow: the focus far right moves the view just enough.
        {60, 30, 80, 25, tz::Rect{68, 19, 10, 1}, {}, {18, 0, 60, 29, true}},
        // Too low: the last row is the status line.
        {80, 20, 80, 31, tz::Rect{10, 25, 8, 1}, {}, {0, 7, 80, 19, true}},
        // The focus already in view: the view stays where it was.
        {60, 20, 80, 31, tz::Rect{30, 10, 5, 1}, {10, 5, 60, 19, true}, {10, 5, 60, 19, true}},
        // Back to the left.
        {60, 20, 80, 31, tz::Rect{2, 3, 5, 1}, {15, 5, 60, 19, true}, {2, 3, 60, 19, true}},
        // A focused control larger than the view: its top left.
        {30, 10, 80, 25, tz::Rect{5, 2, 50, 20}, {}, {5, 2, 30, 9, true}},
        // No focus: the view stays, within bounds.
        {60, 20, 80, 25, std::nullopt, {40, 30, 60, 19, true}, {20, 6, 60, 19, true}},
    };
    for (const auto& c : cases) {
        View v = placeView(c.termW, c.termH, c.screenW, c.screenH, c.keep, c.previous);
        EXPECT_EQ(v.x, c.expected.x) << c.termW << "x" << c.termH;
        EXPECT_EQ(v.y, c.expected.y) << c.termW << "x" << c.termH;
        EXPECT_EQ(v.width, c.expected.width) << c.termW << "x" << c.termH;
        EXPECT_EQ(v.height, c.expected.height) << c.termW << "x" << c.termH;
        EXPECT_EQ(v.clipped, c.expected.clipped) << c.termW << "x" << c.termH;
    }
    View v = placeView(100, 20, 80, 31, tz::Rect{68, 25, 10, 1}, {});
    EXPECT_EQ(clippedNotice(100, 20, 80, 31, v),
              "Terminal 100x20 too small for 80x31: the view follows the focus (column 1, row 8)");
}

TEST(Viewport, TheNoticeAlwaysFitsTheTerminalInTheLongestFormThatFits) {
    const View v{18, 7, 0, 0, true};
    struct {
        int termW;
        const char* expected;
    } cases[] = {
        {90, "Terminal 90x20 too small for 80x31: the view follows the focus (column 19, row 8)"},
        {70, "Terminal 70x20 too small for 80x31: the view follows the focus"},
        {60, "Terminal 60x20 too small for 80x31, view at column 19, row 8"},
        {40, "Terminal 40x20 too small for 80x31"},
        {30, "30x20 too small for 80x31"},
        {20, "Too small: 80x31"},
        {10, "Too small"},
        {5, "Too s"},
    };
    for (const auto& c : cases) {
        const std::string notice = clippedNotice(c.termW, 20, 80, 31, v);
        EXPECT_EQ(notice, c.expected) << c.termW;
        EXPECT_LE(static_cast<int>(notice.size()), c.termW) << c.termW;
    }
}

}  // namespace

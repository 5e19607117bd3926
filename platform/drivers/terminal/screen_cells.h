// How a cell of the runtime's screen looks at a terminal, worked out without the terminal: line
// drawing characters where frames meet, attributes that read on a monochrome terminal, and a
// colour role for terminals that have colours.
#pragma once

#include <cstdint>
#include <vector>

#include "user/canvas.h"

namespace tz::term {

enum class Glyph : std::uint8_t {
    None,  // the cell's own character
    HLine,
    VLine,
    UpperLeft,
    UpperRight,
    LowerLeft,
    LowerRight,
    LeftTee,
    RightTee,
    TopTee,
    BottomTee,
    Cross,
    Block,  // a filled black rectangle
};

enum class Palette : std::uint8_t { Desktop, Normal, Frame, Caption, Focused, Selected, Field, Button, Line, Program };
inline constexpr int kPaletteCount = 10;

struct Look {
    Palette palette = Palette::Normal;
    bool reverse = false;
    bool bold = false;
    bool underline = false;
    bool dim = false;

    friend bool operator==(const Look&, const Look&) = default;
};

struct ScreenCell {
    char32_t ch = U' ';
    Glyph glyph = Glyph::None;
    Look look;
};

// Monochrome attributes and colour role of a style.
Look lookOf(CellStyle style);
// Which window each cell of a canvas shows (-1: none, the desktop), so that the frames of windows
// lying over each other do not join.
class CellOwners {
public:
    CellOwners(int width, int height)
        : width_(width), height_(height), owner_(static_cast<std::size_t>(width * height), -1) {}
    void fill(int x, int y, int w, int h, int owner);
    int at(int x, int y) const;

private:
    int width_, height_;
    std::vector<int> owner_;
};

// The line-drawing character for a frame cell, from the frame cells of the same window around it.
Glyph frameGlyph(const Canvas& canvas, int x, int y, const CellOwners* owners = nullptr);
// A Windows-1252 character as a code point ('?' for the unassigned bytes).
char32_t codePointOf(char c);
// Everything about one cell; a cell of no window is desktop.
ScreenCell screenCellAt(const Canvas& canvas, int x, int y, const CellOwners& owners);

}  // namespace tz::term

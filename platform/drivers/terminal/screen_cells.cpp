#include "drivers/terminal/screen_cells.h"

#include <algorithm>

#include "dos/cp1252.h"

namespace tz::term {

namespace {

bool isFrameStyle(CellStyle s) {
    return s == CellStyle::Frame || s == CellStyle::Line || s == CellStyle::Caption;
}

// Without owners any two cells count as one window's. A place off the canvas has owner -1, the
// same as the desktop.
bool sameOwner(const CellOwners* owners, int x, int y, int x2, int y2) {
    return !owners || owners->at(x, y) == owners->at(x2, y2);
}

bool connectsAcross(const Canvas& c, int x, int y) {
    if (x < 0 || y < 0 || x >= c.width() || y >= c.height())
        return false;
    const Cell& cell = c.at(x, y);
    // A title on a frame's top line continues it; a vertical line beside a corner does not.
    return isFrameStyle(cell.style) && cell.ch != ' ' && cell.ch != '|' && cell.ch != '#';
}

// Caption cells are left out, unlike in the test across: a '|' or '+' within a title must not pull
// a line down from a frame.
bool connectsDown(const Canvas& c, int x, int y) {
    if (x < 0 || y < 0 || x >= c.width() || y >= c.height())
        return false;
    const Cell& cell = c.at(x, y);
    return (cell.style == CellStyle::Frame || cell.style == CellStyle::Line) && (cell.ch == '|' || cell.ch == '+');
}

}  // namespace

void CellOwners::fill(int x, int y, int w, int h, int owner) {
    // The rectangle is cut to the canvas, so a window may hang over an edge: x = -2 with w = 5
    // fills columns 0 to 2. A later call overwrites an earlier one, so windows are filled from the
    // bottom up.
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i)
            owner_[static_cast<std::size_t>(j * width_ + i)] = owner;
}

int CellOwners::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return -1;
    return owner_[static_cast<std::size_t>(y * width_ + x)];
}

Look lookOf(CellStyle style) {
    Look l;
    switch (style) {
        case CellStyle::Normal:
            l.palette = Palette::Normal;
            break;
        case CellStyle::Frame:
            l.palette = Palette::Frame;
            break;
        case CellStyle::Caption:
            l.palette = Palette::Caption;
            l.bold = true;
            break;
        case CellStyle::Focused:
            l.palette = Palette::Focused;
            l.reverse = true;
            break;
        case CellStyle::Selected:
            l.palette = Palette::Selected;
            l.bold = true;
            break;
        case CellStyle::Field:
            l.palette = Palette::Field;
            break;
        case CellStyle::Button:
            l.palette = Palette::Button;
            break;
        case CellStyle::Mnemonic:
            l.palette = Palette::Normal;
            l.underline = true;
            break;
        case CellStyle::Line:
            l.palette = Palette::Line;
            break;
        case CellStyle::Disabled:
            l.palette = Palette::Normal;
            l.dim = true;
            break;
    }
    return l;
}

Glyph frameGlyph(const Canvas& canvas, int x, int y, const CellOwners* owners) {
    const Cell& cell = canvas.at(x, y);
    if (cell.style == CellStyle::Line && cell.ch == '#')
        return Glyph::Block;
    if (cell.style != CellStyle::Frame && cell.style != CellStyle::Line)
        return Glyph::None;
    switch (cell.ch) {
        case '-':
            return Glyph::HLine;
        case '|':
            return Glyph::VLine;
        case '+':
            break;
        default:
            return Glyph::None;
    }
    auto joins = [&](const CellOwners* by) {
        auto across = [&](int dx) { return sameOwner(by, x, y, x + dx, y) && connectsAcross(canvas, x + dx, y); };
        auto vertical = [&](int dy) { return sameOwner(by, x, y, x, y + dy) && connectsDown(canvas, x, y + dy); };
        return (across(-1) ? 1 : 0) | (across(1) ? 2 : 0) | (vertical(-1) ? 4 : 0) | (vertical(1) ? 8 : 0);
    };
    int mask = joins(owners);
    // A corner whose other arm lies under a window over it: the arm is there all the same.
    if (owners && (mask == 1 || mask == 2 || mask == 4 || mask == 8))
        mask = joins(nullptr);
    switch (mask) {
        case 2 | 8:
            return Glyph::UpperLeft;
        case 1 | 8:
            return Glyph::UpperRight;
        case 2 | 4:
            return Glyph::LowerLeft;
        case 1 | 4:
            return Glyph::LowerRight;
        case 1 | 2 | 8:
            return Glyph::TopTee;
        case 1 | 2 | 4:
            return Glyph::BottomTee;
        case 2 | 4 | 8:
            return Glyph::LeftTee;
        case 1 | 4 | 8:
            return Glyph::RightTee;
        case 1 | 2 | 4 | 8:
            return Glyph::Cross;
        case 1 | 2:
            return Glyph::HLine;
        case 4 | 8:
            return Glyph::VLine;
        default:
            return Glyph::None;  // a corner of nothing: the '+' stays
    }
}

char32_t codePointOf(char c) {
    // The cast matters where char is signed: byte 0xE9 would be negative there and pass the test
    // for ASCII.
    if (static_cast<unsigned char>(c) < 0x80)
        return static_cast<unsigned char>(c);
    return dos::codePointOf1252(c).value_or(U'?');
}

ScreenCell screenCellAt(const Canvas& canvas, int x, int y, const CellOwners& owners) {
    ScreenCell out;
    const Cell& cell = canvas.at(x, y);
    out.ch = cell.wide ? cell.wide : codePointOf(cell.ch);
    if (out.ch < 0x20 || out.ch == 0x7F)
        out.ch = U'?';
    out.look = lookOf(cell.style);
    out.glyph = frameGlyph(canvas, x, y, &owners);
    if (cell.style == CellStyle::Mnemonic) {
        // The underlined letter takes the colours of the text it stands in.
        for (int dx : {-1, 1})
            if (x + dx >= 0 && x + dx < canvas.width() && canvas.at(x + dx, y).style != CellStyle::Mnemonic) {
                out.look.palette = lookOf(canvas.at(x + dx, y).style).palette;
                break;
            }
    }
    if (owners.at(x, y) < 0 && cell.style == CellStyle::Normal && cell.ch == ' ')
        out.look.palette = Palette::Desktop;
    return out;
}

}  // namespace tz::term

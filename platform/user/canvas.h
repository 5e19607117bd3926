// A grid of character cells that windows are drawn into. The headless driver prints it as text;
// the terminal driver copies it to the terminal with its attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

enum class CellStyle : std::uint8_t {
    Normal,
    Frame,  // window frames and captions
    Caption,
    Focused,   // the control with the keyboard focus
    Selected,  // selected list box items
    Field,     // edit fields
    Button,
    Mnemonic,  // the letter after '&'
    Line,      // black lines
    Disabled,
};

struct Cell {
    char ch = ' ';
    CellStyle style = CellStyle::Normal;
    char32_t wide = 0;  // a character the set has no place for (ch is then '?'); 0: ch
};

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const Cell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }

    // Drawing is clipped to the canvas and to the current clip rectangle.
    void setClip(int x, int y, int w, int h);
    void clearClip();
    void put(int x, int y, char ch, CellStyle style = CellStyle::Normal);
    void text(int x, int y, std::string_view s, int maxWidth, CellStyle style = CellStyle::Normal);
    // One character by its code point: in the set as its byte, else as a wide cell. A character
    // that does not take one cell (of East Asian width, or combining) is put as '?'.
    void putCodePoint(int x, int y, char32_t cp, CellStyle style = CellStyle::Normal);
    void fill(int x, int y, int w, int h, char ch, CellStyle style = CellStyle::Normal);
    void frame(int x, int y, int w, int h, CellStyle style = CellStyle::Frame);

    // Lines of text without trailing blanks, and without trailing empty lines.
    std::string toText() const;

private:
    bool inClip(int x, int y) const;

    int width_, height_;
    int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;
    std::vector<Cell> cells_;
};

// Text of a control with its '&' marks taken out; `mnemonic` gets the index of the marked letter.
std::string stripMnemonic(std::string_view text, int* mnemonic = nullptr);

}  // namespace tz

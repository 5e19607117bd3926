#include "user/canvas.h"

#include "dos/cp1252.h"

#include <algorithm>

namespace tz {

// Sizes below 1 become 1, so there is at least one cell. The cell count uses width_ and height_,
// which must stay declared before cells_ to be set first.
Canvas::Canvas(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), cells_(static_cast<std::size_t>(width_ * height_)) {
    clearClip();
}

void Canvas::setClip(int x, int y, int w, int h) {
    clipX_ = x;
    clipY_ = y;
    clipW_ = w;
    clipH_ = h;
}

void Canvas::clearClip() {
    setClip(0, 0, width_, height_);
}

bool Canvas::inClip(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && x >= clipX_ && y >= clipY_ && x < clipX_ + clipW_ &&
           y < clipY_ + clipH_;
}

void Canvas::put(int x, int y, char ch, CellStyle style) {
    if (!inClip(x, y))
        return;
    Cell& c = cells_[static_cast<std::size_t>(y * width_ + x)];
    c.ch = ch;
    c.style = style;
    c.wide = 0;
}

namespace {

// Characters a terminal shows in one cell: not the wide blocks of East Asian scripts and emoji,
// nor combining marks.
bool takesOneCell(char32_t cp) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kNotOne[] = {
        {0x0300, 0x036F}, {0x1100, 0x115F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F},
        {0x20D0, 0x20FF}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE00, 0xFE0F},
        {0xFE20, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F000, 0x1FAFF}, {0x20000, 0x10FFFF},
    };
    for (const Range& r : kNotOne)
        if (cp >= r.first && cp <= r.last)
            return false;
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

}  // namespace

void Canvas::putCodePoint(int x, int y, char32_t cp, CellStyle style) {
    if (const auto byte = dos::byteFor1252(cp)) {
        put(x, y, *byte, style);
        return;
    }
    put(x, y, '?', style);
    if (inClip(x, y) && takesOneCell(cp))
        cells_[static_cast<std::size_t>(y * width_ + x)].wide = cp;
}

void Canvas::text(int x, int y, std::string_view s, int maxWidth, CellStyle style) {
    int n = std::min<int>(static_cast<int>(s.size()), std::max(0, maxWidth));
    for (int i = 0; i < n; ++i) put(x + i, y, s[static_cast<std::size_t>(i)], style);
}

void Canvas::fill(int x, int y, int w, int h, char ch, CellStyle style) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) put(x + i, y + j, ch, style);
}

void Canvas::frame(int x, int y, int w, int h, CellStyle style) {
    if (w <= 0 || h <= 0)
        return;
    for (int i = 0; i < w; ++i) {
        put(x + i, y, '-', style);
        put(x + i, y + h - 1, '-', style);
    }
    for (int j = 0; j < h; ++j) {
        put(x, y + j, '|', style);
        put(x + w - 1, y + j, '|', style);
    }
    // The corners come last, over the dashes and bars already written there.
    put(x, y, '+', style);
    put(x + w - 1, y, '+', style);
    put(x, y + h - 1, '+', style);
    put(x + w - 1, y + h - 1, '+', style);
}

std::string Canvas::toText() const {
    std::vector<std::string> lines;
    for (int y = 0; y < height_; ++y) {
        std::string line;
        for (int x = 0; x < width_; ++x) line += at(x, y).ch;
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// "Save && E&xit" becomes "Save & Exit" with mnemonic 8, the index of 'x' in the result. The first
// marked letter counts, -1 means none, and a lone '&' at the very end stays as text.
std::string stripMnemonic(std::string_view text, int* mnemonic) {
    std::string out;
    if (mnemonic)
        *mnemonic = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            if (text[i + 1] == '&') {
                out += '&';
                ++i;
                continue;
            }
            if (mnemonic && *mnemonic < 0)
                *mnemonic = static_cast<int>(out.size());
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace tz

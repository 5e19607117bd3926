#include "drivers/cells/cell_painter.h"

#include <algorithm>
#include <string>

#include "dos/cp1252.h"

namespace tz::cells {

namespace {

CellStyle styleFor(bool focused, CellStyle normal) {
    return focused ? CellStyle::Focused : normal;
}

// The look's text with its mnemonic letter marked.
void drawLabel(Canvas& canvas, int x, int y, const ControlLook& look, int maxWidth, CellStyle style) {
    canvas.text(x, y, look.text, maxWidth, style);
    // The mnemonic is an index into the text. A negative one, or one cut off by maxWidth, marks
    // nothing, and a focused label keeps its one style throughout.
    const int at = look.mnemonic;
    if (at >= 0 && at < maxWidth && at < static_cast<int>(look.text.size()))
        canvas.put(x + at, y, look.text[static_cast<std::size_t>(at)],
                   style == CellStyle::Focused ? style : CellStyle::Mnemonic);
}

// The part of a label's row it may use: its own width, or more where its label runs on.
Rect labelRect(const ControlLook& look) {
    Rect r = look.cells;
    r.w = std::max(r.w, look.labelCells);
    return r;
}

void paintWindow(Canvas& canvas, const ControlLook& look) {
    const Rect r = look.cells;
    canvas.fill(r.x, r.y, r.w, r.h, ' ');
    if (look.kind != LookKind::Frame)
        return;
    canvas.frame(r.x, r.y, r.w, r.h, CellStyle::Frame);
    if (!look.captioned)
        return;
    const std::string caption = " " + look.text + " ";
    // For a width of 20 and the text "Edit", the padded caption takes 6 cells and starts at (20 -
    // 6) / 2 = 7. A caption too long starts at 1, and the width limit on the next line ends it
    // before the right corner.
    const int x = r.x + std::max(1, (r.w - static_cast<int>(caption.size())) / 2);
    canvas.text(x, r.y, caption, r.x + r.w - 1 - x, look.active ? CellStyle::Caption : CellStyle::Frame);
}

void paintGroupBox(Canvas& canvas, const ControlLook& look) {
    const Rect r = look.cells;
    // A frame needs a top and a bottom row, so a flatter box is drawn 2 high.
    canvas.frame(r.x, r.y, r.w, std::max(2, r.h), CellStyle::Frame);
    if (!look.text.empty())
        drawLabel(canvas, r.x + 1, r.y, look, r.w - 2, CellStyle::Frame);
}

void paintMark(Canvas& canvas, const ControlLook& look, const char* on, const char* off) {
    const Rect r = labelRect(look);
    canvas.text(r.x, r.y, look.checked ? on : off, r.w, styleFor(look.focused, CellStyle::Normal));
    // The mark takes 3 cells and a blank follows, hence the 4. Focus shows on the mark alone.
    drawLabel(canvas, r.x + 4, r.y, look, r.w - 4, CellStyle::Normal);
}

void paintPushButton(Canvas& canvas, const ControlLook& look) {
    const Rect r = look.cells;
    const CellStyle s = styleFor(look.focused, CellStyle::Button);
    canvas.fill(r.x, r.y, r.w, 1, ' ', s);
    canvas.put(r.x, r.y, '[', s);
    canvas.put(r.x + r.w - 1, r.y, ']', s);
    const int inner = std::max(0, r.w - 2);
    // At width 10, "OK" has 8 inner cells and begins 3 into them, at r.x + 4. A label too long
    // begins right after '[', and the limit below keeps it off the ']'.
    const int lx = r.x + 1 + std::max(0, (inner - static_cast<int>(look.text.size())) / 2);
    drawLabel(canvas, lx, r.y, look, std::min<int>(inner, r.x + r.w - 1 - lx), s);
}

void paintBlackRect(Canvas& canvas, const ControlLook& look) {
    const Rect r = look.cells;
    // One row gives a horizontal line and one column a vertical one; a single cell counts as
    // vertical, and anything larger is filled with '#'.
    const char ch = r.h == 1 && r.w > 1 ? '-' : (r.w == 1 ? '|' : '#');
    canvas.fill(r.x, r.y, r.w, r.h, ch, CellStyle::Line);
}

void paintStaticText(Canvas& canvas, const ControlLook& look) {
    const Rect r = labelRect(look);
    const int len = static_cast<int>(look.text.size());
    int x = r.x;
    // Alignment works within the widened rectangle: 4 characters in 10 cells move right by 3 when
    // centred and by 6 when right-aligned. Text longer than the row stays at the left edge.
    if (look.align == TextAlign::Center)
        x += std::max(0, (r.w - len) / 2);
    else if (look.align == TextAlign::Right)
        x += std::max(0, r.w - len);
    drawLabel(canvas, x, r.y, look, r.x + r.w - x, CellStyle::Normal);
}

// The first character shown: the caret is kept in view.
std::size_t firstShown(const ControlLook& look) {
    const int w = look.cells.w;
    // With 10 cells and the caret at 12 the text starts at character 3, which puts the caret in
    // the last cell, 12 - 3 = 9.
    if (w > 1 && look.caret >= static_cast<std::size_t>(w))
        return look.caret - static_cast<std::size_t>(w) + 1;
    return 0;
}

void paintEditField(Canvas& canvas, const ControlLook& look) {
    const Rect r = look.cells;
    const std::size_t first = firstShown(look);
    const CellStyle s = styleFor(look.focused, CellStyle::Field);
    canvas.fill(r.x, r.y, r.w, 1, '_', s);
    // The check keeps substr within the text, since it throws for a start past the end.
    if (first < look.text.size())
        canvas.text(r.x, r.y, std::string_view(look.text).substr(first), r.w, s);
}

// The column a tab at `column` moves to: the next stop past it, then every 8 cells.
int nextTabStop(const std::vector<int>& stops, int column) {
    // The first stop beyond the column is taken, so the stops have to be in ascending order.
    for (int stop : stops)
        if (stop > column)
            return stop;
    constexpr int kEvery = 8;
    const int from = stops.empty() ? 0 : stops.back();
    // With a single stop at 4 and column 13, (9 / 8 + 1) * 8 = 16 is added to 4, giving 20. The
    // result is always past the column, so a tab yields at least one blank.
    return from + ((column - from) / kEvery + 1) * kEvery;
}

// An item shown as the host names it: its UTF-8 text laid on the list's tab stops.
void paintShownItem(Canvas& canvas, const ControlLook& look, std::string_view utf8, char32_t mark, int x, int y,
                    int width, CellStyle style) {
    std::u32string line(1, mark);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = dos::nextUtf8(utf8, pos).value_or(U'?');
        if (c == U'\t')
            line.resize(1 + static_cast<std::size_t>(nextTabStop(look.tabStops, static_cast<int>(line.size()) - 1)),
                        U' ');
        else
            line += c;
    }
    canvas.fill(x, y, width, 1, ' ', style);
    for (int i = 0; i < width && i < static_cast<int>(line.size()); ++i)
        canvas.putCodePoint(x + i, y, line[static_cast<std::size_t>(i)], style);
}

void paintListBox(Canvas& canvas, const ControlLook& look) {
    const Rect r = look.cells;
    const int count = static_cast<int>(look.items.size());
    const int textWidth = r.w - (look.scrollBar ? 1 : 0);
    canvas.fill(r.x, r.y, r.w, r.h, ' ');
    for (int row = 0; row < r.h; ++row) {
        const int i = look.topIndex + row;
        if (i >= count)
            break;
        const ListItemLook& item = look.items[static_cast<std::size_t>(i)];
        const bool sel = look.multipleSelection ? item.selected : i == look.caretIndex;
        CellStyle s = sel ? CellStyle::Selected : CellStyle::Normal;
        if (look.focused && i == look.caretIndex)
            s = CellStyle::Focused;
        if (!item.shown.empty()) {
            paintShownItem(canvas, look, item.shown, sel ? (look.multipleSelection ? U'*' : U'>') : U' ', r.x,
                           r.y + row, textWidth, s);
            continue;
        }
        std::string line;
        line += sel ? (look.multipleSelection ? '*' : '>') : ' ';
        for (char c : item.text) {
            if (c == '\t')
                line.resize(1 + static_cast<std::size_t>(nextTabStop(look.tabStops, static_cast<int>(line.size()) - 1)),
                            ' ');
            else
                line += c;
        }
        canvas.text(r.x, r.y + row, line, textWidth, s);
    }
    if (!look.scrollBar)
        return;
    const int x = r.x + r.w - 1;
    for (int row = 0; row < r.h; ++row) canvas.put(x, r.y + row, '|', CellStyle::Frame);
    canvas.put(x, r.y, look.topIndex > 0 ? '^' : '|', CellStyle::Frame);
    canvas.put(x, r.y + r.h - 1, look.topIndex + r.h < count ? 'v' : '|', CellStyle::Frame);
}

}  // namespace

void paint(Canvas& canvas, const ControlLook& look) {
    canvas.setClip(look.clip.x, look.clip.y, look.clip.w, look.clip.h);
    switch (look.kind) {
        case LookKind::Frame:
        case LookKind::Plain:
            paintWindow(canvas, look);
            break;
        case LookKind::GroupBox:
            paintGroupBox(canvas, look);
            break;
        case LookKind::CheckBox:
            paintMark(canvas, look, "[X]", "[ ]");
            break;
        case LookKind::RadioButton:
            paintMark(canvas, look, "(*)", "( )");
            break;
        case LookKind::PushButton:
        case LookKind::DefaultPushButton:
            paintPushButton(canvas, look);
            break;
        case LookKind::BlackRect:
            paintBlackRect(canvas, look);
            break;
        case LookKind::StaticText:
            paintStaticText(canvas, look);
            break;
        case LookKind::EditField:
            paintEditField(canvas, look);
            break;
        case LookKind::ListBox:
            paintListBox(canvas, look);
            break;
    }
    canvas.clearClip();
}

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The cells an entry draws in: a list box or a black line all of its rectangle; a control with
// a label its first row, as far as its label runs.
Rect drawnCells(const ControlLook& look) {
    switch (look.kind) {
        case LookKind::ListBox:
        case LookKind::BlackRect:
            return look.cells;
        default: {
            Rect r = labelRect(look);
            r.h = 1;
            return r;
        }
    }
}

}  // namespace

std::optional<Rect> listFrame(const WindowLook& window, const ControlLook& list) {
    const Rect ring{list.cells.x - 1, list.cells.y - 1, list.cells.w + 2, list.cells.h + 2};
    if (!inside(ring, list.clip))
        return std::nullopt;
    for (std::size_t i = 1; i < window.entries.size(); ++i) {
        const ControlLook& other = window.entries[i];
        if (other.window == list.window)
            continue;
        if (other.kind == LookKind::GroupBox) {
            // Around the list, below its label's line: the frame joins its lines.
            if (overlaps(ring, other.cells) && !(inside(ring, other.cells) && ring.y > other.cells.y))
                return std::nullopt;
            continue;
        }
        if (other.kind == LookKind::Frame || other.kind == LookKind::Plain) {
            if (overlaps(ring, other.cells))
                return std::nullopt;
            continue;
        }
        if (overlaps(ring, drawnCells(other)))
            return std::nullopt;
    }
    return ring;
}

void paintWindowLook(Canvas& canvas, const WindowLook& window) {
    for (const ControlLook& entry : window.entries) paint(canvas, entry);
    for (const ControlLook& entry : window.entries) {
        if (entry.kind != LookKind::ListBox)
            continue;
        if (const auto ring = listFrame(window, entry)) {
            canvas.setClip(entry.clip.x, entry.clip.y, entry.clip.w, entry.clip.h);
            canvas.frame(ring->x, ring->y, ring->w, ring->h, CellStyle::Frame);
            canvas.clearClip();
        }
    }
}

Canvas paintScreen(const ScreenLooks& looks, int screenWidth, int screenHeight) {
    int width = screenWidth, height = screenHeight;
    for (const WindowLook& w : looks) {
        width = std::max(width, w.cells.x + w.cells.w);
        height = std::max(height, w.cells.y + w.cells.h);
    }
    Canvas canvas(width, height);
    for (const WindowLook& w : looks) paintWindowLook(canvas, w);
    return canvas;
}

std::optional<CellPoint> caretCell(const ControlLook& look) {
    const Rect r = look.cells;
    switch (look.kind) {
        case LookKind::ListBox: {
            const int row = look.caretIndex >= look.topIndex ? look.caretIndex - look.topIndex : 0;
            if (row >= r.h)
                return std::nullopt;
            return CellPoint{r.x, r.y + row};
        }
        case LookKind::EditField:
            return CellPoint{r.x + static_cast<int>(look.caret - firstShown(look)), r.y};
        default:
            return std::nullopt;
    }
}

}  // namespace tz::cells

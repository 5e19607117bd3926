#include "drivers/cells/row_layout.h"

#include <algorithm>

#include "drivers/cells/cell_painter.h"

namespace tz::cells {

namespace {

enum class RowKind {
    Blank,    // nothing but lines running down
    Lines,    // besides those only black lines across
    Content,  // anything else, and every row of a list box
};

bool isLineCell(const Cell& c) {
    return c.style == CellStyle::Frame || c.style == CellStyle::Line;
}

bool runsDown(const Canvas& canvas, int x, int y) {
    if (y < 0 || y >= canvas.height())
        return false;
    const Cell& c = canvas.at(x, y);
    return isLineCell(c) && (c.ch == '|' || c.ch == '+');
}

bool isCorner(const Canvas& canvas, int x, int y) {
    if (y < 0 || y >= canvas.height())
        return false;
    const Cell& c = canvas.at(x, y);
    return isLineCell(c) && c.ch == '+';
}

RowKind kindOf(const Canvas& canvas, int fromX, int toX, int y) {
    RowKind kind = RowKind::Blank;
    for (int x = fromX; x < toX; ++x) {
        const Cell& c = canvas.at(x, y);
        if (c.ch == ' ' || (isLineCell(c) && c.ch == '|'))
            continue;
        if (c.style == CellStyle::Line && (c.ch == '-' || c.ch == '#')) {
            kind = RowKind::Lines;
            continue;
        }
        return RowKind::Content;
    }
    return kind;
}

// Taking row y out, so that row `above` meets row `below`, leaves every corner of a frame on
// either joined as it was: no two frames come to touch, and no frame loses a side.
bool joinsStay(const Canvas& canvas, int fromX, int toX, int above, int y, int below) {
    for (int x = fromX; x < toX; ++x) {
        const bool through = runsDown(canvas, x, y);
        if (isCorner(canvas, x, above) && through != runsDown(canvas, x, below))
            return false;
        if (isCorner(canvas, x, below) && through != runsDown(canvas, x, above))
            return false;
    }
    return true;
}

// The rows of a window (index from its top) that go for it to fit `screenHeight` rows.
std::vector<bool> rowsToDrop(const WindowLook& window, int screenHeight) {
    const Rect r = window.cells;
    std::vector<bool> dropped(static_cast<std::size_t>(std::max(0, r.h)), false);
    int toDrop = r.h - screenHeight;
    if (toDrop <= 0 || r.x < 0 || r.y < 0)
        return dropped;
    Canvas canvas(r.x + r.w, r.y + r.h);
    paintWindowLook(canvas, window);
    const int fromX = r.x, toX = r.x + r.w;

    // The frame's top and bottom lines stay.
    const bool framed = !window.entries.empty() && window.entries.front().kind == LookKind::Frame;
    std::vector<RowKind> kinds(dropped.size(), RowKind::Content);
    for (int i = framed ? 1 : 0; i < r.h - (framed ? 1 : 0); ++i)
        kinds[static_cast<std::size_t>(i)] = kindOf(canvas, fromX, toX, r.y + i);
    for (const ControlLook& entry : window.entries)
        if (entry.kind == LookKind::ListBox)
            for (int y = std::max(entry.cells.y, r.y); y < std::min(entry.cells.y + entry.cells.h, r.y + r.h); ++y)
                kinds[static_cast<std::size_t>(y - r.y)] = RowKind::Content;

    const int n = r.h;
    auto kept = [&](int i) { return !dropped[static_cast<std::size_t>(i)]; };
    auto neighbour = [&](int i, int step) {
        for (int j = i + step; j >= 0 && j < n; j += step)
            if (kept(j))
                return r.y + j;
        return -1;
    };
    std::vector<bool> tried(dropped.size(), false);
    auto tryDrop = [&](int i) {
        tried[static_cast<std::size_t>(i)] = true;
        if (joinsStay(canvas, fromX, toX, neighbour(i, -1), r.y + i, neighbour(i, 1))) {
            dropped[static_cast<std::size_t>(i)] = true;
            --toDrop;
        }
    };
    auto blank = [&](int i) { return kinds[static_cast<std::size_t>(i)] == RowKind::Blank && kept(i); };

    // Blank rows: one of the longest run of them first (the lowest run, its lowest row), so that
    // a single blank row between two parts stays as long as others can go.
    while (toDrop > 0) {
        int best = -1, bestRun = 0;
        for (int i = 0; i < n;) {
            if (!blank(i)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < n && blank(end)) ++end;
            for (int k = end - 1; k >= i; --k)
                if (!tried[static_cast<std::size_t>(k)]) {
                    if (end - i >= bestRun) {
                        bestRun = end - i;
                        best = k;
                    }
                    break;
                }
            i = end;
        }
        if (best < 0)
            break;
        tryDrop(best);
    }
    // Then rows of black lines across, from the bottom.
    for (int i = n - 1; i >= 0 && toDrop > 0; --i)
        if (kinds[static_cast<std::size_t>(i)] == RowKind::Lines)
            tryDrop(i);
    return dropped;
}

// Where screen row y is shown once the dropped rows of the window at `top` are out: rows above
// it stay, rows in and below it move up by the dropped rows above them.
int shownRow(int y, int top, const std::vector<bool>& dropped) {
    const int upTo = std::clamp(y - top, 0, static_cast<int>(dropped.size()));
    return y - static_cast<int>(std::count(dropped.begin(), dropped.begin() + upTo, true));
}

Rect shownRect(Rect r, int top, const std::vector<bool>& dropped) {
    const int y = shownRow(r.y, top, dropped), end = shownRow(r.y + r.h, top, dropped);
    r.y = y;
    r.h = end - y;
    return r;
}

}  // namespace

int RowLayout::screenRow(int x, int y) const {
    for (auto look = looks.rbegin(); look != looks.rend(); ++look) {
        if (!look->cells.contains(x, y))
            continue;
        for (const CloserWindow& c : closer)
            if (c.window == look->window)
                return c.rows[static_cast<std::size_t>(y - c.shown.y)];
        return y;
    }
    return y;
}

RowLayout layRowsCloser(const ScreenLooks& looks, int screenHeight) {
    RowLayout out;
    for (const WindowLook& window : looks) {
        const std::vector<bool> dropped = window.dialog ? rowsToDrop(window, screenHeight) : std::vector<bool>{};
        if (std::find(dropped.begin(), dropped.end(), true) == dropped.end()) {
            out.looks.push_back(window);
            continue;
        }
        const int top = window.cells.y;
        WindowLook shown = window;
        shown.cells = shownRect(window.cells, top, dropped);
        shown.entries.clear();
        for (std::size_t i = 0; i < window.entries.size(); ++i) {
            ControlLook entry = window.entries[i];
            entry.cells = shownRect(entry.cells, top, dropped);
            entry.clip = shownRect(entry.clip, top, dropped);
            if (entry.cells.h <= 0 && i > 0)
                continue;  // nothing of it was shown: a line on rows that went
            shown.entries.push_back(std::move(entry));
        }
        CloserWindow c;
        c.window = window.window;
        c.shown = shown.cells;
        for (int i = 0; i < window.cells.h; ++i)
            if (!dropped[static_cast<std::size_t>(i)])
                c.rows.push_back(top + i);
        out.closer.push_back(std::move(c));
        out.looks.push_back(std::move(shown));
    }
    return out;
}

}  // namespace tz::cells

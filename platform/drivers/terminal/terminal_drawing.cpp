// The terminal driver's drawing: the looks painted in cells, put on the terminal through the
// viewport, with the driver's own hints and the cursor at the focused control's caret.
#include "drivers/terminal/terminal_impl.h"

#include "drivers/cells/cell_painter.h"
#include "drivers/cells/row_layout.h"
#include "drivers/terminal/screen_cells.h"

namespace tz {

// The part of the screen that should stay in sight when the terminal is smaller than the canvas:
// the focused control, else the active window, else no preference.
std::optional<Rect> TerminalDriver::Impl::focusRect(const ScreenLooks& looks) const {
    if (const ControlLook* focused = findLook(looks, rt.windows().focus()))
        return focused->cells;
    if (const WindowLook* active = activeLook(looks))
        return active->cells;
    return std::nullopt;
}

void TerminalDriver::Impl::drawCanvas(const ScreenLooks& looks) {
    const Canvas canvas = cells::paintScreen(looks, rt.screenSize().first, rt.screenSize().second);
    CellOwners owners(canvas.width(), canvas.height());
    int layer = 0;
    for (const WindowLook& w : looks) owners.fill(w.cells.x, w.cells.y, w.cells.w, w.cells.h, layer++);
    view = placeView(width, height, canvas.width(), canvas.height(), focusRect(looks), view);
    ScreenCell desktop;
    desktop.look.palette = Palette::Desktop;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const int cx = x + view.x, cy = y + view.y;
            if (cx < canvas.width() && cy < canvas.height())
                screen.put(x, y, screenCellAt(canvas, cx, cy, owners));
            else
                screen.put(x, y, desktop);
        }
    drawDialogKeysHint(looks);
    if (view.clipped) {
        Look status;
        status.palette = Palette::Caption;
        status.reverse = !screen.colours();
        std::string text = clippedNotice(width, height, canvas.width(), canvas.height(), view);
        text.resize(static_cast<std::size_t>(width), ' ');
        screen.text(0, height - 1, text, width, status);
    }
}

void TerminalDriver::Impl::drawDialogKeysHint(const ScreenLooks& looks) {
    const WindowLook* active = activeLook(looks);
    if (!active || !active->dialog || active->entries.empty() || active->entries.front().kind != LookKind::Frame)
        return;
    const Rect r = active->cells;
    const bool ok = enabledControl(*active, IDOK) != nullptr, cancel = enabledControl(*active, IDCANCEL) != nullptr;
    const std::string hint = dialogKeysHint(ok, cancel, r.w);
    // From canvas to terminal: a window at y = 5 with h = 10 has its bottom frame in row 14, which
    // a view starting at row 3 shows in row 11.
    const int x = r.x + 2 - view.x, y = r.y + r.h - 1 - view.y;
    if (hint.empty() || y < 0 || y >= view.height)
        return;
    Look look;
    look.palette = Palette::Caption;
    look.reverse = !screen.colours();
    for (std::size_t i = 0; i < hint.size(); ++i) {
        // Clipped one character at a time, so a hint that begins left of the view still shows its
        // remaining part.
        const int cx = x + static_cast<int>(i);
        if (cx < 0 || cx >= view.width)
            continue;
        ScreenCell cell;
        cell.ch = static_cast<unsigned char>(hint[i]);
        cell.look = look;
        screen.put(cx, y, cell);
    }
}

// The cursor: in a running program's window where its terminal has it, else at the caret of
// a focused edit field.
void TerminalDriver::Impl::placeCursor(const ScreenLooks& looks) {
    screen.hideCursor();
    // While a program's window is open the caret of a control below it is not shown, even when the
    // program has ended or hides its own cursor.
    if (!consoles.empty()) {
        const ProgramConsole& c = *consoles.back();
        const Rect box = consoleBox(width, height);
        // The 1 added to each coordinate steps over the window's frame.
        if (!c.ended() && c.screen().cursorVisible())
            screen.cursor(box.x + 1 + c.screen().cursorCol(), box.y + 1 + c.screen().cursorRow());
        return;
    }
    const ControlLook* focused = findLook(looks, rt.windows().focus());
    if (!focused)
        return;
    if (const auto at = cells::caretCell(*focused)) {
        const int x = at->x - view.x, y = at->y - view.y;
        if (x >= 0 && y >= 0 && x < view.width && y < view.height)
            screen.cursor(x, y);
    }
}

void TerminalDriver::Impl::redraw() {
    screen.clear();
    shown = cells::layRowsCloser(rt.looks(), rt.screenSize().second);
    const ScreenLooks& looks = shown.looks;
    drawCanvas(looks);
    for (std::size_t i = 0; i < consoles.size(); ++i) drawConsole(*consoles[i], i + 1 == consoles.size());
    placeCursor(looks);
    screen.show();
    dirty = false;
}

}  // namespace tz

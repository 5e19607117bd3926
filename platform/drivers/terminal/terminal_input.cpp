// The terminal driver's input: the terminal's keys and mouse turned into the runtime's input.
#include "drivers/terminal/terminal_impl.h"

namespace tz {

namespace {

constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
constexpr int kWheelLines = 3;  // one step of the mouse wheel

}  // namespace

void TerminalDriver::Impl::onKey(const KeyInput& k) {
    dirty = true;
    if (!consoles.empty()) {
        ProgramConsole& top = *consoles.back();
        if (top.ended()) {
            const bool closes = k.action == KeyAction::Press && !k.modifierKey &&
                                (k.vk == VK_RETURN || k.vk == VK_ESCAPE) && !(k.mods & (kModCtrl | kModAlt));
            if (closes)
                consoles.pop_back();
            return;
        }
        onProgramKey(top, k);
        return;
    }
    switch (dialogKeys.feed(k)) {
        case DialogKeys::Outcome::Swallow:
            return;
        case DialogKeys::Outcome::Ok:
            clickInActive(IDOK);
            return;
        case DialogKeys::Outcome::Cancel:
            clickInActive(IDCANCEL);
            return;
        case DialogKeys::Outcome::Pass:
            break;
    }
    for (const InputEvent& e : keys.translate(k)) rt.postInput(e);
    rt.runUntilIdle();
    adoptPrograms();
}

void TerminalDriver::Impl::onMouse(const MouseInput& m) {
    if (!consoles.empty() || m.motion || !m.press)
        return;
    if (m.row < 0 || m.col < 0 || m.row >= view.height || m.col >= view.width)
        return;  // the status line, or outside
    // The screen's cell under it: a dialog laid on fewer rows shows its rows elsewhere.
    const int x = m.col + view.x, y = shown.screenRow(x, m.row + view.y);
    HWND h = rt.windows().windowAt(x, y);
    if (!h)
        return;
    dirty = true;
    if (m.button == 64 || m.button == 65) {
        InputEvent e;
        e.kind = InputEvent::Kind::Wheel;
        e.target = h;
        e.lines = m.button == 64 ? -kWheelLines : kWheelLines;
        rt.postInput(std::move(e));
        rt.runUntilIdle();
        return;
    }
    if (m.button != 0)
        return;
    // A second press on the same cell soon after the first is a double click; a third starts over.
    const auto now = std::chrono::steady_clock::now();
    const bool twice = lastClick.col == m.col && lastClick.row == m.row && now - lastClick.at <= kDoubleClickTime;
    lastClick = twice ? LastClick{} : LastClick{m.col, m.row, now};
    const Rect r = rt.windows().screenRect(h);
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    e.target = h;
    e.twice = twice;
    e.col = x - r.x;
    e.row = y - r.y;
    rt.postInput(std::move(e));
    rt.runUntilIdle();
    adoptPrograms();
}

// Returns the handle, not the look, since the looks are a local copy that dies here. 0 means no
// active dialog, or no enabled control with this id.
HWND TerminalDriver::Impl::controlInActive(int id) const {
    const ScreenLooks looks = rt.looks();
    const WindowLook* active = activeLook(looks);
    if (!active || !active->dialog)
        return 0;
    const ControlLook* control = enabledControl(*active, static_cast<WORD>(id));
    return control ? control->window : 0;
}

// Without a matching control the key is lost: onKey returns either way.
void TerminalDriver::Impl::clickInActive(int id) {
    const HWND target = controlInActive(id);
    if (!target)
        return;
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    e.target = target;
    rt.postInput(std::move(e));
    rt.runUntilIdle();
    adoptPrograms();
}

// In order of arrival, one at a time: a key that closes the last console lets the next key of the
// same batch reach the windows.
void TerminalDriver::Impl::handle(std::vector<TerminalEvent> events) {
    for (const TerminalEvent& e : events) {
        if (const auto* k = std::get_if<KeyInput>(&e))
            onKey(*k);
        else if (const auto* m = std::get_if<MouseInput>(&e))
            onMouse(*m);
        else if (const auto* r = std::get_if<TerminalReply>(&e))
            onReply(*r);
    }
}

}  // namespace tz

#include "drivers/headless/headless_driver.h"

#include <algorithm>
#include <functional>

#include "drivers/cells/cell_painter.h"
#include "drivers/headless/key_names.h"
#include "kernel/ansi.h"

namespace tz {

namespace {

// Looks through the direct children before going deeper, so a direct child wins over a nested
// control with the same id. kNoControlId matches nothing, and 0 means not found.
HWND findChild(const WindowManager& windows, HWND parent, int id) {
    const Window* w = windows.get(parent);
    if (!w)
        return 0;
    for (HWND c : w->children)
        if (const Window* cw = windows.get(c); cw && cw->id == static_cast<WORD>(id) && id != kNoControlId)
            return c;
    for (HWND c : w->children)
        if (HWND deeper = findChild(windows, c, id))
            return deeper;
    return 0;
}

}  // namespace

// Returns false so that a caller can record the reason and leave in one statement.
bool HeadlessDriver::fail(std::string message) {
    error_ = std::move(message);
    return false;
}

void HeadlessDriver::keyEvent(WORD vk, bool down, char ch) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.vk = vk;
    e.down = down;
    e.ch = ch;
    runtime_.postInput(std::move(e));
}

// The modifiers go down before the key and come up after it in reverse order, so they are held for
// both of its events. Ctrl+Shift with a key makes six events, all posted before the runtime runs.
// A chord that does not parse posts nothing.
bool HeadlessDriver::key(std::string_view chord) {
    auto k = parseKeyChord(chord);
    if (!k)
        return fail("unknown key \"" + std::string(chord) + "\"");
    if (k->ctrl)
        keyEvent(VK_CONTROL, true);
    if (k->shift)
        keyEvent(VK_SHIFT, true);
    if (k->alt)
        keyEvent(VK_MENU, true);
    keyEvent(k->vk, true);
    keyEvent(k->vk, false);
    if (k->alt)
        keyEvent(VK_MENU, false);
    if (k->shift)
        keyEvent(VK_SHIFT, false);
    if (k->ctrl)
        keyEvent(VK_CONTROL, false);
    runtime_.runUntilIdle();
    return true;
}

bool HeadlessDriver::press(std::string_view name) {
    auto vk = virtualKeyOf(name);
    if (!vk)
        return fail("unknown key \"" + std::string(name) + "\"");
    // Just the down event is posted, so the key stays held until release posts the other half.
    keyEvent(*vk, true);
    runtime_.runUntilIdle();
    return true;
}

bool HeadlessDriver::release(std::string_view name) {
    auto vk = virtualKeyOf(name);
    if (!vk)
        return fail("unknown key \"" + std::string(name) + "\"");
    keyEvent(*vk, false);
    runtime_.runUntilIdle();
    return true;
}

void HeadlessDriver::type(std::string_view text) {
    for (char c : text) {
        WORD vk = virtualKeyOfChar(c);
        // The character is passed with the down event alone, so each one is entered once.
        keyEvent(vk, true, c);
        keyEvent(vk, false);
    }
    runtime_.runUntilIdle();
}

HWND HeadlessDriver::control(int id) const {
    HWND active = runtime_.windows().active();
    return findChild(runtime_.windows(), active, id);
}

bool HeadlessDriver::postToControl(int id, InputEvent event) {
    HWND h = control(id);
    if (!h)
        return fail("no control " + std::to_string(id) + " in the active window");
    // The caller leaves the target open and it is filled in here, after the id has been found in
    // the active window.
    event.target = h;
    runtime_.postInput(std::move(event));
    runtime_.runUntilIdle();
    return true;
}

bool HeadlessDriver::set(int id, std::string_view text) {
    InputEvent e;
    e.kind = InputEvent::Kind::ReplaceText;
    e.text = std::string(text);
    return postToControl(id, std::move(e));
}

bool HeadlessDriver::focus(int id) {
    InputEvent e;
    e.kind = InputEvent::Kind::Focus;
    return postToControl(id, std::move(e));
}

bool HeadlessDriver::click(int id) {
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    return postToControl(id, std::move(e));
}

bool HeadlessDriver::pick(int id, std::string_view prefix, Clicks clicks) {
    HWND h = control(id);
    if (!h)
        return fail("no control " + std::to_string(id) + " in the active window");
    // Kept in a local because look and items point into it for the rest of the method.
    const ScreenLooks looks = runtime_.looks();
    const ControlLook* look = findLook(looks, h);
    if (!look || look->kind != LookKind::ListBox)
        return fail("control " + std::to_string(id) + " is no list box");
    const auto& items = look->items;
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ListItemLook& item) { return startsWithNoCase(item.text, prefix); });
    if (found == items.end())
        return fail("no item of list " + std::to_string(id) + " begins with \"" + std::string(prefix) + "\"");
    const int index = static_cast<int>(found - items.begin());
    // A person turns the wheel until the item is in view, then clicks it.
    const int rows = std::max(1, look->cells.h);
    int top = look->topIndex;
    // With top 3 and 5 rows, items 3 to 7 are in view and need no wheel. An item above the top
    // gives a negative number of lines.
    if (index < top || index >= top + rows) {
        InputEvent wheel;
        wheel.kind = InputEvent::Kind::Wheel;
        wheel.lines = index - top;
        if (!postToControl(id, wheel))
            return false;
        // The list may stop short of the lines asked for, so its top is read again: if item 12 was
        // wanted at the top and the list stopped at 10, the click goes to row 2.
        const ScreenLooks scrolled = runtime_.looks();
        const ControlLook* now = findLook(scrolled, h);
        top = now ? now->topIndex : top;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    e.row = index - top;
    if (!postToControl(id, e))
        return false;
    if (clicks == Clicks::Single)
        return true;
    // The double click is a second event, sent after the first click has been handled. The first
    // was passed as a copy because e is used again here.
    e.twice = true;
    return postToControl(id, std::move(e));
}

void HeadlessDriver::resize(int width, int height) {
    runtime_.setScreenSize(width, height);
    runtime_.runUntilIdle();
}

void HeadlessDriver::wait() {
    runtime_.waitForPrograms();
    while (runtime_.taskAtWork())  // work between looks at its messages runs to its end
        runtime_.runUntilIdle();
    // What the programs changed on the disk is seen here, the one point a script waits for it.
    if (runtime_.deliverChanges())
        runtime_.runUntilIdle();
}

std::string HeadlessDriver::screen() const {
    // Nothing is posted or run here, so the text shows the state the last call left.
    const auto [width, height] = runtime_.screenSize();
    return cells::paintScreen(runtime_.looks(), width, height).toText();
}

}  // namespace tz

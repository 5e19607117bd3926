// Focus and activation, and what a window takes with it when it is destroyed.
#include "runtime/runtime.h"

namespace tz {

void Runtime::activate(HWND topLevel) {
    if (windows_.active() == topLevel)
        return;
    windows_.setActiveHandle(topLevel);
}

void Runtime::restoreFocus(HWND topLevel) {
    Window* w = windows_.get(topLevel);
    if (!w || !w->task || (windows_.focus() && windows_.isDescendant(topLevel, windows_.focus())))
        return;
    // A dialog's focus goes back to the control that last had it, any other window takes it itself.
    const HWND f = w->dialog && windows_.get(w->dialog->lastFocus) ? w->dialog->lastFocus : topLevel;
    if (windows_.effectivelyEnabled(f))
        setFocus(f);
}

HWND Runtime::setFocus(HWND hwnd) {
    HWND old = windows_.focus();
    if (hwnd == old)
        return old;
    if (hwnd && !windows_.get(hwnd))
        return 0;
    windows_.setFocusHandle(hwnd);
    if (hwnd) {
        HWND top = windows_.topLevelOf(hwnd);
        activate(top);
        if (Window* tw = windows_.get(top); tw && tw->dialog && top != hwnd)
            tw->dialog->lastFocus = hwnd;
    }
    if (old && windows_.get(old))
        sendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && windows_.focus() == hwnd)
        sendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

bool Runtime::destroyWindow(HWND hwnd) {
    Window* w = windows_.get(hwnd);
    if (!w || w->destroying)
        return false;
    w->destroying = true;
    const bool wasActive = windows_.active() == hwnd || windows_.isDescendant(hwnd, windows_.active());
    const bool hadFocus = windows_.focus() && windows_.isDescendant(hwnd, windows_.focus());
    w->visible = false;
    // Windows it owns go first, as on the old platform.
    for (HWND owned : windows_.topLevel())
        if (Window* o = windows_.get(owned); o && o->owner == hwnd)
            destroyWindow(owned);
    if (hadFocus)
        windows_.setFocusHandle(0);
    sendMessage(hwnd, WM_DESTROY, 0, 0);
    if (Window* again = windows_.get(hwnd)) {
        std::vector<HWND> children = again->children;
        for (HWND c : children) destroyWindow(c);
    }
    windows_.forget(hwnd);
    if (wasActive) {
        HWND next = windows_.topmostVisible(0);
        windows_.setActiveHandle(next);
        restoreFocus(next);
    }
    return true;
}

}  // namespace tz

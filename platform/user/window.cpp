#include "user/window.h"

#include <algorithm>

#include "runtime/modules.h"

namespace tz {

Rect dialogUnitsToCells(int x, int y, int cx, int cy) {
    // Both edges are converted, so that controls that do not overlap in units never overlap in
    // cells (a list box stays inside its group box's frame) and a width keeps its cell of rounding.
    Rect r;
    r.x = x / 4;
    r.y = y / 8;
    // The width is the difference of the converted edges: x = 6, cx = 10 gives edges 1 and 4, so 3
    // cells, where cx / 4 alone would give 2. Something narrower than a cell still gets one.
    r.w = std::max(1, (x + cx) / 4 - r.x);
    r.h = std::max(1, (y + cy) / 8 - r.y);
    return r;
}

WindowManager::WindowManager() = default;

bool WindowManager::registerClass(const WindowClass& wc) {
    std::string key = upperAscii(wc.name);
    // A name already taken is refused, a built-in one included, whereas registerBuiltinClass
    // overwrites the entry. Both store the name in upper case, which findClass relies on.
    if (classes_.count(key))
        return false;
    WindowClass copy = wc;
    copy.name = key;
    classes_[key] = copy;
    return true;
}

void WindowManager::registerBuiltinClass(const std::string& name, WNDPROC proc) {
    WindowClass wc;
    wc.name = upperAscii(name);
    wc.proc = proc;
    wc.builtin = true;
    classes_[wc.name] = wc;
}

const WindowClass* WindowManager::findClass(std::string_view name) const {
    auto it = classes_.find(upperAscii(name));
    return it == classes_.end() ? nullptr : &it->second;
}

void WindowManager::unregisterClassesOf(HINSTANCE instance) {
    for (auto it = classes_.begin(); it != classes_.end();) {
        if (!it->second.builtin && it->second.instance == instance)
            it = classes_.erase(it);
        else
            ++it;
    }
}

Window* WindowManager::get(HWND h) {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : it->second.get();
}

const Window* WindowManager::get(HWND h) const {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window* WindowManager::create(const WindowClass& wc, LPCSTR text, DWORD style, Rect rect, HWND parent, WORD id,
                              HINSTANCE instance, Task* task) {
    WORD handle = 0;
    // Handles are even and start at 0x0200. After 0xFFFE the 16-bit sum wraps to 0 and is lifted
    // back to 0x0200, so 0 stays free to mean no window. Handles still in use are passed over, and
    // the bound ends the search when none is free.
    for (int tries = 0; tries < 0x10000; ++tries) {
        WORD h = next_;
        next_ = static_cast<WORD>(next_ + 2);
        if (next_ < 0x0200)
            next_ = 0x0200;
        if (!windows_.count(h)) {
            handle = h;
            break;
        }
    }
    if (!handle)
        return nullptr;
    auto w = std::make_unique<Window>();
    w->handle = handle;
    w->className = wc.name;
    w->proc = wc.proc;
    w->text = text ? text : "";
    w->id = id;
    w->style = style;
    w->task = task;
    w->instance = instance;
    w->rect = rect;
    w->enabled = (style & WS_DISABLED) == 0;
    if (style & WS_CHILD) {
        w->parent = parent;
        if (Window* p = get(parent))
            p->children.push_back(handle);
    } else {
        // An owner given as a child is replaced by its top-level window. The new window goes to
        // the end of zorder_, which is the top.
        w->owner = parent ? topLevelOf(parent) : 0;
        zorder_.push_back(handle);
    }
    // Taken before the move empties w. The pointer stays good while the table holds the window,
    // since the map owns it through a unique_ptr.
    Window* raw = w.get();
    windows_[handle] = std::move(w);
    return raw;
}

void WindowManager::forget(HWND h) {
    Window* w = get(h);
    if (!w)
        return;
    // The parent's list is cleared while w can still be read; after the erase below, w dangles.
    // Children of h keep their entries.
    if (Window* p = get(w->parent))
        std::erase(p->children, h);
    std::erase(zorder_, h);
    if (focus_ == h)
        focus_ = 0;
    if (active_ == h)
        active_ = 0;
    windows_.erase(h);
}

std::vector<HWND> WindowManager::windowsOf(const Task* task) const {
    std::vector<HWND> out;
    for (const auto& [h, w] : windows_)
        if (w->task == task)
            out.push_back(h);
    return out;
}

HWND WindowManager::topLevelOf(HWND h) const {
    const Window* w = get(h);
    while (w && w->isChild() && get(w->parent)) w = get(w->parent);
    return w ? w->handle : 0;
}

bool WindowManager::isDescendant(HWND ancestor, HWND h) const {
    // The walk starts at h itself, so a window counts as its own descendant. Owner links are not
    // followed.
    for (const Window* w = get(h); w; w = w->isChild() ? get(w->parent) : nullptr)
        if (w->handle == ancestor)
            return true;
    return false;
}

Rect WindowManager::screenRect(HWND h) const {
    const Window* w = get(h);
    if (!w)
        return {};
    Rect r = w->rect;
    if (w->isChild()) {
        // Calls clientRect, which calls back here for the parent, and so climbs to the top level.
        // With a framed window at (5,3), its client area starts at (6,4), and a child at (2,1)
        // lands on (8,5).
        Rect pc = clientRect(w->parent);
        r.x += pc.x;
        r.y += pc.y;
    }
    return r;
}

Rect WindowManager::clientRect(HWND h) const {
    const Window* w = get(h);
    if (!w)
        return {};
    Rect r = screenRect(h);
    if (w->hasFrame() && !w->isChild()) {
        r.x += 1;
        r.y += 1;
        r.w = std::max(0, r.w - 2);
        r.h = std::max(0, r.h - 2);
    }
    return r;
}

bool WindowManager::effectivelyEnabled(HWND h) const {
    for (const Window* w = get(h); w; w = w->isChild() ? get(w->parent) : nullptr)
        if (!w->enabled)
            return false;
    // An unknown handle skips the loop and must not pass as enabled.
    return get(h) != nullptr;
}

bool WindowManager::effectivelyVisible(HWND h) const {
    for (const Window* w = get(h); w; w = w->isChild() ? get(w->parent) : nullptr)
        if (!w->visible)
            return false;
    return get(h) != nullptr;
}

void WindowManager::setActiveHandle(HWND h) {
    active_ = h;
    // raise ignores a handle that is not in zorder_, so a child's handle changes active_ but not
    // the order.
    if (h)
        raise(h);
}

void WindowManager::raise(HWND topLevel) {
    auto it = std::find(zorder_.begin(), zorder_.end(), topLevel);
    if (it == zorder_.end())
        return;
    zorder_.erase(it);
    zorder_.push_back(topLevel);
}

HWND WindowManager::topmostVisible(HWND except) const {
    for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it) {
        const Window* w = get(*it);
        if (*it != except && w && w->visible && !w->destroying)
            return *it;
    }
    return 0;
}

HWND WindowManager::windowAtIn(HWND h, int x, int y) const {
    const Window* w = get(h);
    // Children are tried only when the point lies in this window, so the part of a child outside
    // its parent cannot be hit.
    if (!w || !w->visible || !screenRect(h).contains(x, y))
        return 0;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        const Window* c = get(*it);
        // Group boxes frame other controls: a click inside one belongs to what it frames.
        if (c && c->control && c->control->passesClicks(*c))
            continue;
        if (HWND hit = windowAtIn(*it, x, y))
            return hit;
    }
    return h;
}

HWND WindowManager::windowAt(int x, int y) const {
    for (auto it = zorder_.rbegin(); it != zorder_.rend(); ++it)
        if (HWND hit = windowAtIn(*it, x, y))
            return hit;
    return 0;
}

}  // namespace tz

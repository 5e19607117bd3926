// The looks of the windows: each top-level window's entries in drawing order, each control's own
// part published by the control.
#include <algorithm>

#include "user/canvas.h"
#include "user/look.h"

namespace tz {

namespace {

constexpr int kUnitsPerCellAcross = 4;
constexpr int kUnitsPerCellDown = 8;

Rect unitsOfCells(Rect cells) {
    return Rect{cells.x * kUnitsPerCellAcross, cells.y * kUnitsPerCellDown, cells.w * kUnitsPerCellAcross,
                cells.h * kUnitsPerCellDown};
}

Rect intersect(Rect a, Rect b) {
    Rect r{std::max(a.x, b.x), std::max(a.y, b.y), 0, 0};
    r.w = std::max(0, std::min(a.x + a.w, b.x + b.w) - r.x);
    r.h = std::max(0, std::min(a.y + a.h, b.y + b.h) - r.y);
    return r;
}

// How far a child's label may run right of it: up to the next visible sibling on its rows, the
// frame of a sibling around it (a group box), or the parent's client edge.
int labelRoom(const WindowManager& windows, const Window& w, Rect r) {
    const Window* parent = windows.get(w.parent);
    if (!parent)
        return r.w;
    const Rect client = windows.clientRect(w.parent);
    int right = client.x + client.w;
    for (HWND s : parent->children) {
        const Window* sw = windows.get(s);
        if (!sw || s == w.handle || !sw->visible)
            continue;
        const Rect o = windows.screenRect(s);
        if (o.y >= r.y + r.h || o.y + o.h <= r.y)
            continue;  // not on its rows
        if (o.x >= r.x + r.w)
            right = std::min(right, o.x);
        else if (o.x <= r.x && o.x + o.w >= r.x + r.w)
            right = std::min(right, o.x + o.w - 1);  // around it: its frame's column stays
    }
    return std::max(r.w, right - r.x);
}

// Absolute dialog units: a control's as its template gave them, from its parent's client area;
// a whole window's (its frame around its client area) from its cells.
Rect absoluteUnits(const WindowManager& windows, const Window& w, Rect cells) {
    if (!w.units || !w.isChild() || !windows.get(w.parent))
        return unitsOfCells(cells);
    const Rect client = unitsOfCells(windows.clientRect(w.parent));
    return Rect{client.x + w.units->x, client.y + w.units->y, w.units->w, w.units->h};
}

class Publisher {
public:
    Publisher(const WindowManager& windows, WindowLook& out) : windows_(windows), out_(out) {}

    void walk(HWND h, Rect clip) {
        const Window* w = windows_.get(h);
        if (!w || !w->visible)
            return;
        const Rect r = windows_.screenRect(h);
        if (w->control || w->hasFrame() || !w->isChild())
            out_.entries.push_back(entryOf(*w, r, clip));
        const Rect inner = intersect(clip, windows_.clientRect(h));
        if (inner.w <= 0 || inner.h <= 0)
            return;
        for (HWND c : w->children) walk(c, inner);
    }

private:
    ControlLook entryOf(const Window& w, Rect r, Rect clip) const {
        ControlLook look;
        look.window = w.handle;
        look.id = w.id;
        look.cells = r;
        look.units = absoluteUnits(windows_, w, r);
        look.clip = clip;
        look.labelCells = r.w;
        look.text = stripMnemonic(w.text, &look.mnemonic);
        look.focused = windows_.focus() == w.handle;
        look.enabled = windows_.effectivelyEnabled(w.handle);
        if (w.control) {
            if (const int wanted = w.control->labelWidth(w); wanted > r.w && w.isChild())
                look.labelCells = std::min(wanted, labelRoom(windows_, w, r));
            look.passesClicks = w.control->passesClicks(w);
            w.control->publish(w, look);
            return look;
        }
        look.kind = w.hasFrame() ? LookKind::Frame : LookKind::Plain;
        look.text = w.text;  // a caption shows its '&' as it is
        look.mnemonic = -1;
        look.active = windows_.active() == w.handle;
        look.captioned = w.hasFrame() && ((w.style & WS_CAPTION) == WS_CAPTION || w.dialog || !w.text.empty());
        look.modalFrame = (w.style & DS_MODALFRAME) != 0;
        look.systemMenu = look.captioned && (w.style & WS_SYSMENU) != 0;
        return look;
    }

    const WindowManager& windows_;
    WindowLook& out_;
};

}  // namespace

ScreenLooks publishLooks(const WindowManager& windows) {
    ScreenLooks looks;
    for (HWND h : windows.topLevel()) {
        const Window* w = windows.get(h);
        if (!w || !w->visible)
            continue;
        WindowLook look;
        look.window = h;
        look.active = windows.active() == h;
        look.dialog = w->dialog != nullptr;
        look.owner = w->owner ? windows.topLevelOf(w->owner) : 0;
        look.cells = windows.screenRect(h);
        const Rect client = windows.clientRect(h);
        look.clientUnits = unitsOfCells(client);
        if (w->units)
            look.clientUnits.w = w->units->w, look.clientUnits.h = w->units->h;
        // Everything may draw anywhere on the screen; a child is clipped to its parent's client.
        constexpr int kEverywhere = 1 << 20;
        Publisher(windows, look).walk(h, Rect{-kEverywhere, -kEverywhere, 2 * kEverywhere, 2 * kEverywhere});
        looks.push_back(std::move(look));
    }
    return looks;
}

const ControlLook* findLook(const ScreenLooks& looks, HWND window) {
    for (const WindowLook& top : looks)
        for (const ControlLook& entry : top.entries)
            if (entry.window == window)
                return &entry;
    return nullptr;
}

const WindowLook* activeLook(const ScreenLooks& looks) {
    for (const WindowLook& top : looks)
        if (top.active)
            return &top;
    return nullptr;
}

const ControlLook* lookAtUnits(const ScreenLooks& looks, int x, int y) {
    for (auto top = looks.rbegin(); top != looks.rend(); ++top) {
        if (top->entries.empty() || !top->entries.front().units.contains(x, y))
            continue;
        for (auto entry = top->entries.rbegin(); entry != top->entries.rend(); ++entry)
            if (entry->units.contains(x, y) && !entry->passesClicks)
                return &*entry;
        return &top->entries.front();
    }
    return nullptr;
}

const ControlLook* enabledControl(const WindowLook& look, WORD id) {
    for (std::size_t i = 1; i < look.entries.size(); ++i)
        if (look.entries[i].id == id && look.entries[i].enabled)
            return &look.entries[i];
    return nullptr;
}

}  // namespace tz

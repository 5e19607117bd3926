// Reads the windows and controls of the runtime into a scene. A control built from a template
// keeps the template's units while it stands where the template put it; a window placed in
// cells gets four units to a cell across and eight down.
#include "drivers/graphical/scene_source.h"

#include <cstring>

#include "runtime/runtime.h"

namespace tz::gui {

namespace {

UnitRect cellsToUnits(const Rect& cells) { return UnitRect{cells.x * 4, cells.y * 8, cells.w * 4, cells.h * 8}; }

bool sameCells(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

const DialogTemplate* templateOf(Runtime& rt, const Window& w) {
    if (!w.dialog)
        return nullptr;
    const Module* m = rt.modules().moduleOfInstance(w.instance);
    if (!m)
        m = rt.modules().byHandle(w.instance);
    if (!m || !m->descriptor)
        return nullptr;
    for (std::size_t i = 0; i < m->descriptor->dialogCount; ++i) {
        const DialogTemplate& t = m->descriptor->dialogs[i];
        if (t.caption && w.text == t.caption)
            return &t;
    }
    return nullptr;
}

// The template item a dialog's child was made from: the dialog manager makes them in template
// order, one for each item.
const DialogItemTemplate* itemOf(const DialogTemplate* t, const Window& dialog, std::size_t child) {
    if (!t || t->itemCount != dialog.children.size() || child >= t->itemCount)
        return nullptr;
    const Window* w = Runtime::instance().windows().get(dialog.children[child]);
    const DialogItemTemplate& item = t->items[child];
    return w && w->id == item.id ? &item : nullptr;
}

Part partOf(const Window& w) {
    const DWORD kind = w.style & 0xF;
    if (w.className == "BUTTON") {
        switch (kind) {
        case BS_DEFPUSHBUTTON: return Part::DefaultPushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: return Part::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return Part::RadioButton;
        case BS_GROUPBOX: return Part::GroupBox;
        default: return Part::PushButton;
        }
    }
    if (w.className == "EDIT")
        return Part::Edit;
    if (w.className == "LISTBOX")
        return Part::List;
    return kind == SS_BLACKRECT ? Part::BlackRect : Part::Text;
}

// Runs on the control's task: the states it answers to its messages.
void readStates(SceneControl& c, HWND h, const Window& w) {
    switch (c.part) {
    case Part::CheckBox:
    case Part::RadioButton: c.checked = SendMessage(h, BM_GETCHECK, 0, 0) != 0; break;
    case Part::Edit: {
        const auto sel = static_cast<std::uintptr_t>(SendMessage(h, EM_GETSEL, 0, 0));
        c.selStart = LOWORD(sel);
        c.selEnd = HIWORD(sel);
        c.caret = c.selEnd;
        c.password = (w.style & ES_PASSWORD) != 0;
        c.border = true;
        break;
    }
    case Part::List: {
        const bool multi = (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
        const LRESULT count = SendMessage(h, LB_GETCOUNT, 0, 0);
        const LRESULT current = SendMessage(h, LB_GETCURSEL, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT len = SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
            std::string text(static_cast<std::size_t>(std::max<LRESULT>(0, len)) + 1, '\0');
            SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::strlen(text.c_str()));
            const bool selected = multi ? SendMessage(h, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 : i == current;
            c.rows.push_back(ListRow{std::move(text), selected});
        }
        c.top = static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0));
        c.caretRow = multi ? static_cast<int>(SendMessage(h, LB_GETCARETINDEX, 0, 0)) : static_cast<int>(current);
        c.border = (w.style & WS_BORDER) != 0;
        c.scrollBar = (w.style & WS_VSCROLL) != 0;
        c.multiple = multi;
        break;
    }
    default: break;
    }
}

}  // namespace

std::vector<SceneWindow> currentScene(Runtime& rt) {
    std::vector<SceneWindow> scene;
    WindowManager& windows = rt.windows();
    for (HWND h : windows.topLevel()) {
        const Window* w = windows.get(h);
        if (!w || !w->visible)
            continue;
        SceneWindow sw;
        sw.handle = h;
        sw.owner = w->owner ? windows.topLevelOf(w->owner) : 0;
        sw.caption = w->text;
        sw.frame = (w->style & DS_MODALFRAME) ? FrameKind::Modal : w->hasFrame() ? FrameKind::Thin : FrameKind::None;
        sw.captionBar = (w->style & WS_CAPTION) == WS_CAPTION || (w->dialog && w->hasFrame());
        sw.active = windows.active() == h;
        sw.enabled = w->enabled;
        sw.maximized = (w->style & WS_MAXIMIZE) != 0;
        const Rect client = windows.clientRect(h);
        const DialogTemplate* t = templateOf(rt, *w);
        const Rect templateCells = t ? dialogUnitsToCells(t->x, t->y, t->cx, t->cy) : Rect{};
        if (t && !sw.maximized && templateCells.w == client.w && templateCells.h == client.h)
            sw.units = UnitRect{t->x, t->y, t->cx, t->cy};
        else
            sw.units = cellsToUnits(Rect{0, 0, client.w, client.h});
        const HWND focus = windows.focus();
        rt.runOnTaskOf(h, [&]() -> LRESULT {
            for (std::size_t i = 0; i < w->children.size(); ++i) {
                const HWND ch = w->children[i];
                const Window* cw = windows.get(ch);
                if (!cw || !cw->visible)
                    continue;
                SceneControl c;
                c.handle = ch;
                c.id = cw->id;
                c.part = partOf(*cw);
                c.text = cw->text;
                c.enabled = windows.effectivelyEnabled(ch);
                c.focused = focus == ch;
                const DWORD kind = cw->style & 0xF;
                c.align = kind == SS_CENTER ? Align::Center : kind == SS_RIGHT ? Align::Right : Align::Left;
                const DialogItemTemplate* item = itemOf(t, *w, i);
                if (item && sameCells(cw->rect, dialogUnitsToCells(item->x, item->y, item->cx, item->cy)))
                    c.units = UnitRect{item->x, item->y, item->cx, item->cy};
                else
                    c.units = cellsToUnits(cw->rect);
                readStates(c, ch, *cw);
                sw.controls.push_back(std::move(c));
            }
            return 0;
        });
        scene.push_back(std::move(sw));
    }
    return scene;
}

}  // namespace tz::gui

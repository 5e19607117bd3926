// The graphical driver's input: SDL's keys as the runtime's key presses and releases, clicks,
// double clicks, drags and the wheel on the controls under the pointer, focus changes between
// windows, and a window's close box.
#include "drivers/graphical/gui_impl.h"

#include <signal.h>

#include <algorithm>

#include "dos/cp1252.h"
#include "drivers/graphical/key_map.h"
#include "drivers/graphical/window_focus.h"
#include "kernel/process_launcher.h"

namespace tz {

using namespace tz::gui;

namespace {

constexpr int kWheelRows = 3;

// The list box row a pixel row of the control stands on, counted from its top row shown.
int listRowAt(const SceneControl& c, const PixelRect& r, int py, BaseUnits base) {
    // The limit of 1 keeps a very small font from causing a division by zero.
    const int rowHeight = std::max(1, unitsToPixels(UnitRect{0, 0, 0, kListRowUnits}, base).h);
    // A border takes one pixel at the top. With rows of 16 pixels and a bordered list at 100,
    // pixel 133 gives 32 / 16, row 2.
    return (py - r.y - (c.border ? 1 : 0)) / rowHeight;
}

int visibleListRows(const SceneControl& c, BaseUnits base) {
    const int rowHeight = std::max(1, unitsToPixels(UnitRect{0, 0, 0, kListRowUnits}, base).h);
    // The border takes a pixel above and below: 100 pixels with rows of 16 hold 98 / 16 = 6 whole
    // rows. A list lower than one row still counts as having one.
    return std::max(1, (unitsToPixels(c.units, base).h - (c.border ? 2 : 0)) / rowHeight);
}

}  // namespace

// The map is keyed by the runtime's handle, so SDL's id needs a search. Null means the id belongs
// to no dialog, as with a program's window.
DialogView* GuiDriver::Impl::dialogOfWindow(Uint32 id) {
    for (auto& [h, v] : dialogs)
        if (v->sdl.id() == id)
            return v.get();
    return nullptr;
}

// Lets the runtime finish with what was just posted, takes in the programs this may have started,
// and asks for a new frame. Input to the runtime's windows ends here, whether through post() or
// directly.
void GuiDriver::Impl::afterInput() {
    rt.runUntilIdle();
    adoptPrograms();
    dirty = true;
}

void GuiDriver::Impl::post(InputEvent e) {
    rt.postInput(std::move(e));
    afterInput();
}

void GuiDriver::Impl::onKey(const SDL_KeyboardEvent& event) {
    char32_t typed = 0;
    if (typesText(event)) {
        SDL_Event text;
        if (SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1) {
            std::size_t at = 0;
            typed = dos::nextUtf8(text.text.text, at).value_or(0);
        }
    }
    auto key = keyInputOf(event, typed);
    if (!key)
        return;
    auto& pending = event.type == SDL_KEYUP ? releaseAt : pressAt;
    if (!pending && !event.repeat)
        pending = Clock::now();
    if (ProgramView* view = programOfWindow(event.windowID)) {
        onProgramKey(view, *key);
        return;
    }
    for (const InputEvent& e : keys.translate(*key)) rt.postInput(e);
    afterInput();
}

void GuiDriver::Impl::onProgramKey(ProgramView* view, const term::KeyInput& k) {
    dirty = true;
    if (view->console->ended()) {
        // Once the program has ended, its window answers to Enter and Esc alone, on the press and
        // without Ctrl or Alt; Shift makes no difference.
        const bool closes = k.action == term::KeyAction::Press && !k.modifierKey &&
                            (k.vk == VK_RETURN || k.vk == VK_ESCAPE) && !(k.mods & (term::kModCtrl | term::kModAlt));
        if (closes)
            closeProgram(view);
        return;
    }
    view->console->type(k);
}

void GuiDriver::Impl::onButton(const SDL_MouseButtonEvent& event) {
    // A click gives its window the keyboard, also where no window manager does so.
    if (event.type == SDL_MOUSEBUTTONDOWN)
        keyboardOnClick(SDL_GetWindowFromID(event.windowID));
    DialogView* v = dialogOfWindow(event.windowID);
    if (!v)
        return;
    if (event.type == SDL_MOUSEBUTTONUP) {
        drag = {};
        return;
    }
    if (event.button != SDL_BUTTON_LEFT)
        return;
    clickAt(*v, event.x, event.y, event.clicks == 2);
}

void GuiDriver::Impl::clickAt(DialogView& v, int px, int py, bool twice) {
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    e.twice = twice;
    e.target = v.handle;
    const FrameGeometry& g = v.geometry;
    if (g.client.contains(px, py)) {
        const int ux = pixelsToUnitsX(px - g.client.x, base()), uy = pixelsToUnitsY(py - g.client.y, base());
        const SceneControl* c = controlAt(v.scene, ux, uy);
        if (c && c->part != LookKind::GroupBox && c->part != LookKind::StaticText && c->part != LookKind::BlackRect) {
            e.target = c->handle;
            const PixelRect r = controlRect(*c, g, base());
            if (c->part == LookKind::ListBox) {
                e.row = std::max(0, listRowAt(*c, r, py, base()));
                drag = c->multiple ? Drag{} : Drag{v.handle, c->handle, c->top + e.row};
            } else if (c->part == LookKind::EditField) {
                e.col = font->charactersBefore(c->text, px - r.x - 2);
            }
        }
    }
    post(std::move(e));
    placeKeyboard();
}

// Dragging in a list of one selection moves its selection with the pointer; past its ends
// the list scrolls.
void GuiDriver::Impl::onMotion(const SDL_MouseMotionEvent& event) {
    if (!drag.list || !(event.state & SDL_BUTTON_LMASK))
        return;
    auto it = dialogs.find(drag.window);
    if (it == dialogs.end())
        return;
    DialogView& v = *it->second;
    const auto c = std::find_if(v.scene.controls.begin(), v.scene.controls.end(),
                                [&](const SceneControl& s) { return s.handle == drag.list; });
    if (c == v.scene.controls.end() || c->rows.empty())
        return;
    const PixelRect r = controlRect(*c, v.geometry, base());
    const int rows = visibleListRows(*c, base());
    const int offset = listRowAt(*c, r, event.y, base());
    if (offset < 0 || offset >= rows) {
        scrollList(drag.list, offset < 0 ? -1 : 1);
        return;
    }
    const int row = c->top + offset;
    if (row == drag.row || row >= static_cast<int>(c->rows.size()))
        return;
    drag.row = row;
    InputEvent e;
    e.kind = InputEvent::Kind::Click;
    e.target = drag.list;
    e.row = offset;
    post(std::move(e));
    redraw();  // the next motion finds the list as it now stands
}

void GuiDriver::Impl::onWheel(const SDL_MouseWheelEvent& event) {
    DialogView* v = dialogOfWindow(event.windowID);
    if (!v || event.y == 0)
        return;
    int px = 0, py = 0;
    SDL_GetMouseState(&px, &py);
    const FrameGeometry& g = v->geometry;
    const SceneControl* c =
        controlAt(v->scene, pixelsToUnitsX(px - g.client.x, base()), pixelsToUnitsY(py - g.client.y, base()));
    if (!c || c->part != LookKind::ListBox)
        return;
    scrollList(c->handle, event.y > 0 ? -kWheelRows : kWheelRows);
}

// The wheel scrolls a list without moving its selection.
void GuiDriver::Impl::scrollList(HWND list, int lines) {
    // Shared by the wheel, with three lines, and by a drag past the list's ends, with one;
    // negative lines go up.
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.target = list;
    e.lines = lines;
    post(std::move(e));
}

void GuiDriver::Impl::onWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (ProgramView* p = programOfWindow(event.windowID)) {
                closeProgram(p);
            } else if (DialogView* v = dialogOfWindow(event.windowID)) {
                // Closing a window is Cancel, as the old platform's close box was.
                rt.postMessage(v->handle, WM_CLOSE, 0, 0);
                afterInput();
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            dirty = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            dirty = true;
            if (DialogView* v = dialogOfWindow(event.windowID); v && v->handle != rt.windows().active()) {
                const Window* w = rt.windows().get(v->handle);
                if (w && w->enabled) {
                    InputEvent e;
                    e.kind = InputEvent::Kind::Click;
                    e.target = v->handle;
                    post(std::move(e));
                }
                keyboardGiven = {};
                placeKeyboard();
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            dirty = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (DialogView* v = dialogOfWindow(event.windowID))
                onResized(*v, event.data1, event.data2);
            dirty = true;
            break;
        default:
            break;
    }
}

// The newest of the runtime's active window and the programs' windows comes in front and takes
// the keyboard, once each time that changes; a disabled owner gives it to its dialog.
void GuiDriver::Impl::placeKeyboard() {
    const auto active = dialogs.find(rt.windows().active());
    const auto newest = std::max_element(programs.begin(), programs.end(),
                                         [](const auto& a, const auto& b) { return a->order < b->order; });
    KeyboardHolder want;
    SDL_Window* window = nullptr;
    if (newest != programs.end() && (active == dialogs.end() || (*newest)->order > active->second->order)) {
        want.program = (*newest)->number;
        window = (*newest)->sdl.window;
    } else if (active != dialogs.end()) {
        want.dialog = active->first;
        window = active->second->sdl.window;
    } else {
        return;
    }
    if (want == keyboardGiven)
        return;
    keyboardGiven = want;
    bringForward(window);
}

// False when the loop should stop.
bool GuiDriver::Impl::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            error = "stopped by a signal";
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            onKey(event.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            onButton(event.button);
            break;
        case SDL_MOUSEMOTION:
            onMotion(event.motion);
            break;
        case SDL_MOUSEWHEEL:
            onWheel(event.wheel);
            break;
        case SDL_WINDOWEVENT:
            onWindowEvent(event.window);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace tz

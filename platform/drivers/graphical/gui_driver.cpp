#include "drivers/graphical/gui_driver.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "dos/cp1252.h"
#include "drivers/graphical/console_view.h"
#include "drivers/graphical/font.h"
#include "drivers/graphical/key_map.h"
#include "drivers/graphical/layout_dump.h"
#include "drivers/graphical/painter.h"
#include "drivers/graphical/scene_source.h"
#include "drivers/graphical/sdl_session.h"
#include "drivers/graphical/snapshot.h"
#include "drivers/terminal/key_translator.h"
#include "drivers/terminal/program_console.h"
#include "drivers/terminal/program_starts.h"
#include "kernel/process_launcher.h"

namespace tz {

namespace {

using namespace tz::gui;
using Clock = std::chrono::steady_clock;

constexpr int kIdleWaitMs = 20;            // program output and disk changes show within this
constexpr int kScreenColumns = 80;         // the screen a maximized window covers, in cells
constexpr int kScreenRows = 25;
constexpr int kProgramRows = 24;
constexpr int kProgramColumns = 80;
constexpr int kWheelRows = 3;
constexpr int kFixedFontPixels = 14;

std::string hex4(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
    return buffer;
}

std::int64_t wallNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An SDL window with its renderer, made without the desktop's frame: the driver draws the old
// frame and caption bar itself, and the caption bar moves the window.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;
    int dragHeight = 0;   // the caption bar's bottom, for the hit test

    SdlWindow() = default;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    ~SdlWindow() {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }

    static SDL_HitTestResult hitTest(SDL_Window*, const SDL_Point* at, void* data) {
        const auto* self = static_cast<const SdlWindow*>(data);
        return at->y < self->dragHeight ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
    }

    bool open(const std::string& title, int x, int y, int w, int h, std::string* error) {
        window = SDL_CreateWindow(title.c_str(), x, y, std::max(1, w), std::max(1, h), SDL_WINDOW_BORDERLESS);
        if (!window) {
            *error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer) {
            *error = std::string("cannot draw in a window: ") + SDL_GetError();
            return false;
        }
        width = w;
        height = h;
        SDL_SetWindowHitTest(window, hitTest, this);
        return true;
    }

    void resize(int w, int h) {
        if (w == width && h == height)
            return;
        width = w;
        height = h;
        SDL_SetWindowSize(window, std::max(1, w), std::max(1, h));
    }

    Uint32 id() const { return SDL_GetWindowID(window); }
};

struct DialogView {
    HWND handle = 0;
    SdlWindow sdl;
    std::unique_ptr<Painter> painter;
    SceneWindow scene;
    FrameGeometry geometry;
    std::string title;
};

struct ProgramView {
    std::unique_ptr<term::ProgramConsole> console;
    SdlWindow sdl;
    std::unique_ptr<TextCache> texts;
    int number = 0;
};

// The list box rows a pixel row of the control stands on.
int listRowAt(const SceneControl& c, const PixelRect& r, int py, BaseUnits base) {
    const int rowHeight = std::max(1, unitsToPixels(UnitRect{0, 0, 0, kListRowUnits}, base).h);
    return (py - r.y - (c.border ? 1 : 0)) / rowHeight;
}

int visibleListRows(const SceneControl& c, BaseUnits base) {
    const int rowHeight = std::max(1, unitsToPixels(UnitRect{0, 0, 0, kListRowUnits}, base).h);
    return std::max(1, (unitsToPixels(c.units, base).h - (c.border ? 2 : 0)) / rowHeight);
}

}  // namespace

GuiOptions guiOptionsFromEnvironment() {
    GuiOptions o;
    if (const char* dir = std::getenv("TAZLE_GUI_SNAPSHOTS"); dir && *dir)
        o.snapshots = dir;
    if (const char* pixels = std::getenv("TAZLE_GUI_FONT_PIXELS"); pixels && *pixels)
        o.fontPixels = std::clamp(std::atoi(pixels), 6, 72);
    if (const char* format = std::getenv("TAZLE_GUI_SNAPSHOT_FORMAT"); format && std::string(format) == "png")
        o.snapshotExtension = ".png";
    if (const char* file = std::getenv("TAZLE_GUI_TRACE"); file && *file)
        o.trace = file;
    return o;
}

struct GuiDriver::Impl {
    Runtime& rt;
    GuiOptions options;
    std::string error;
    std::optional<Font> font;
    std::optional<Font> fixed;
    SdlSession sdl;
    std::map<HWND, std::unique_ptr<DialogView>> dialogs;
    std::vector<std::unique_ptr<ProgramView>> programs;
    term::ProgramStarts starts;
    int programsOpened = 0;
    term::KeyTranslator keys;
    HWND raisedActive = 0;
    bool dirty = true;
    bool firstFrameTraced = false;
    // A key press and a key release whose frames are still to come.
    std::optional<Clock::time_point> pressAt, releaseAt;
    struct Drag {
        HWND window = 0;
        HWND list = 0;
        int row = -1;
    } drag;

    Impl(Runtime& r, GuiOptions o) : rt(r), options(std::move(o)) {}

    BaseUnits base() const { return font->baseUnits(); }

    // ---- set-up and tear-down ------------------------------------------------------------------

    bool begin() {
        if (!sdl.start(&error))
            return false;
        std::string why;
        auto dialogFile = findFontFile(FontRole::Dialog, &why);
        if (dialogFile)
            font = Font::open(*dialogFile, options.fontPixels, &why);
        auto fixedFile = font ? findFontFile(FontRole::Fixed, &why) : std::nullopt;
        if (fixedFile)
            fixed = Font::open(*fixedFile, kFixedFontPixels, &why);
        if (!font || !fixed) {
            error = why;
            return false;
        }
        rt.setScreenSize(kScreenColumns, kScreenRows);
        return true;
    }

    void end() {
        if (!sdl.running())
            return;
        for (const InputEvent& e : keys.releaseAll())
            rt.postInput(e);
        // The pictures of windows go with them.
        for (const auto& [h, v] : dialogs)
            removeSnapshot("window-" + hex4(h));
        for (const auto& p : programs)
            removeSnapshot("program-" + std::to_string(p->number));
        dialogs.clear();
        programs.clear();
        font.reset();
        fixed.reset();
        sdl.stop();
    }

    // ---- outside programs ----------------------------------------------------------------------

    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine) {
        if (!sdl.running())
            return std::nullopt;
        return starts.open(shownCommandLine, kProgramRows, kProgramColumns);
    }

    void adoptPrograms() {
        for (auto& console : starts.adopt(rt.startedPrograms()))
            openProgramView(std::move(console));
    }

    void openProgramView(std::unique_ptr<term::ProgramConsole> console) {
        auto view = std::make_unique<ProgramView>();
        view->number = ++programsOpened;
        const ConsoleGeometry g = consoleGeometry(console->screen().rows(), console->screen().cols(), *fixed);
        const int offset = 24 * (view->number % 8);
        if (!view->sdl.open(console->commandLine(), 40 + offset, 40 + offset, g.width, g.height, &error))
            return;
        view->sdl.dragHeight = g.captionHeight;
        view->texts = std::make_unique<TextCache>(view->sdl.renderer, *fixed);
        view->console = std::move(console);
        // The program's window has the keyboard now: nothing stays held in the runtime.
        for (const InputEvent& e : keys.releaseAll())
            rt.postInput(e);
        SDL_RaiseWindow(view->sdl.window);
        programs.push_back(std::move(view));
        dirty = true;
    }

    void watchPrograms() {
        for (auto& view : programs)
            if (term::followProgram(*view->console, rt.launcher()))
                dirty = true;
    }

    ProgramView* programOfWindow(Uint32 id) {
        for (auto& p : programs)
            if (p->sdl.id() == id)
                return p.get();
        return nullptr;
    }

    void closeProgram(ProgramView* view) {
        if (!view->console->ended()) {
            // Closing a running program's window ends the program; the window stays to say so.
            rt.launcher().signalGroup(view->console->handle(), SIGTERM);
            return;
        }
        const int number = view->number;
        programs.erase(std::find_if(programs.begin(), programs.end(), [&](const auto& p) { return p.get() == view; }));
        removeSnapshot("program-" + std::to_string(number));
        dirty = true;
        raisedActive = 0;   // the runtime's active window takes the keyboard back
    }

    // ---- input ---------------------------------------------------------------------------------

    DialogView* dialogOfWindow(Uint32 id) {
        for (auto& [h, v] : dialogs)
            if (v->sdl.id() == id)
                return v.get();
        return nullptr;
    }

    void afterInput() {
        rt.runUntilIdle();
        adoptPrograms();
        dirty = true;
    }

    void post(InputEvent e) {
        rt.postInput(std::move(e));
        afterInput();
    }

    void onKey(const SDL_KeyboardEvent& event) {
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
        for (const InputEvent& e : keys.translate(*key))
            rt.postInput(e);
        afterInput();
    }

    void onProgramKey(ProgramView* view, const term::KeyInput& k) {
        dirty = true;
        if (view->console->ended()) {
            const bool closes = k.action == term::KeyAction::Press && !k.modifierKey &&
                                (k.vk == VK_RETURN || k.vk == VK_ESCAPE) && !(k.mods & (term::kModCtrl | term::kModAlt));
            if (closes)
                closeProgram(view);
            return;
        }
        view->console->type(k);
    }

    void onButton(const SDL_MouseButtonEvent& event) {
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

    void clickAt(DialogView& v, int px, int py, bool twice) {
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
        bringActiveForward();
    }

    // Dragging in a list of one selection moves its selection with the pointer; past its ends
    // the list scrolls.
    void onMotion(const SDL_MouseMotionEvent& event) {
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
        redraw();   // the next motion finds the list as it now stands
    }

    void onWheel(const SDL_MouseWheelEvent& event) {
        DialogView* v = dialogOfWindow(event.windowID);
        if (!v || event.y == 0)
            return;
        int px = 0, py = 0;
        SDL_GetMouseState(&px, &py);
        const FrameGeometry& g = v->geometry;
        const SceneControl* c = controlAt(v->scene, pixelsToUnitsX(px - g.client.x, base()), pixelsToUnitsY(py - g.client.y, base()));
        if (!c || c->part != LookKind::ListBox)
            return;
        scrollList(c->handle, event.y > 0 ? -kWheelRows : kWheelRows);
    }

    // The wheel scrolls a list without moving its selection.
    void scrollList(HWND list, int lines) {
        InputEvent e;
        e.kind = InputEvent::Kind::Wheel;
        e.target = list;
        e.lines = lines;
        post(std::move(e));
    }

    void onWindowEvent(const SDL_WindowEvent& event) {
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
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (DialogView* v = dialogOfWindow(event.windowID); v && v->handle != rt.windows().active()) {
                const Window* w = rt.windows().get(v->handle);
                if (w && w->enabled) {
                    InputEvent e;
                    e.kind = InputEvent::Kind::Click;
                    e.target = v->handle;
                    post(std::move(e));
                }
                raisedActive = 0;
                bringActiveForward();
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            dirty = true;
            break;
        default:
            break;
        }
    }

    // The runtime's active window has the keyboard; a disabled owner gives it to its dialog.
    void bringActiveForward() {
        const HWND active = rt.windows().active();
        if (active == raisedActive)
            return;
        auto it = dialogs.find(active);
        if (it == dialogs.end())
            return;
        raisedActive = active;
        SDL_RaiseWindow(it->second->sdl.window);
    }

    // False when the loop should stop.
    bool handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            error = "stopped by a signal";
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: onKey(event.key); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: onButton(event.button); break;
        case SDL_MOUSEMOTION: onMotion(event.motion); break;
        case SDL_MOUSEWHEEL: onWheel(event.wheel); break;
        case SDL_WINDOWEVENT: onWindowEvent(event.window); break;
        default: break;
        }
        return true;
    }

    // ---- windows and drawing -------------------------------------------------------------------

    // Where a new window goes: a dialog at its template's place in its owner's client area.
    // Where a new window goes: where the runtime has it, a cell a letter's width across and a
    // line down; a dialog so that its client area stands where it does in its owner's.
    std::pair<int, int> placeFor(const SceneWindow& w, const FrameGeometry& g) const {
        const auto clientCell = [](const SceneWindow& s) {
            const int frame = s.frame == FrameKind::None ? 0 : 1;
            return std::pair{s.cells.x + frame, s.cells.y + frame};
        };
        auto owner = dialogs.find(w.owner);
        if (owner == dialogs.end())
            return {w.cells.x * base().x, w.cells.y * base().y};
        const DialogView& o = *owner->second;
        int ox = 0, oy = 0;
        SDL_GetWindowPosition(o.sdl.window, &ox, &oy);
        const auto [cx, cy] = clientCell(w);
        const auto [ocx, ocy] = clientCell(o.scene);
        return {ox + o.geometry.client.x + (cx - ocx) * base().x - g.client.x,
                oy + o.geometry.client.y + (cy - ocy) * base().y - g.client.y};
    }

    void syncWindows(std::vector<SceneWindow> scene) {
        std::vector<HWND> shown;
        for (SceneWindow& w : scene) {
            shown.push_back(w.handle);
            const FrameGeometry g = frameOf(w, base());
            auto it = dialogs.find(w.handle);
            if (it == dialogs.end()) {
                auto v = std::make_unique<DialogView>();
                v->handle = w.handle;
                const auto [x, y] = placeFor(w, g);
                if (!v->sdl.open(displayText(w.caption), x, y, g.width, g.height, &error))
                    continue;
                v->painter = std::make_unique<Painter>(v->sdl.renderer, *font);
                if (auto owner = dialogs.find(w.owner); owner != dialogs.end())
                    SDL_SetWindowModalFor(v->sdl.window, owner->second->sdl.window);
                it = dialogs.emplace(w.handle, std::move(v)).first;
            }
            DialogView& v = *it->second;
            v.sdl.resize(g.width, g.height);
            v.sdl.dragHeight = g.border + g.captionHeight;
            if (v.title != w.caption) {
                v.title = w.caption;
                SDL_SetWindowTitle(v.sdl.window, displayText(w.caption).c_str());
            }
            v.geometry = g;
            v.scene = std::move(w);
        }
        for (auto it = dialogs.begin(); it != dialogs.end();) {
            if (std::find(shown.begin(), shown.end(), it->first) == shown.end()) {
                removeSnapshot("window-" + hex4(it->first));
                if (raisedActive == it->first)
                    raisedActive = 0;
                it = dialogs.erase(it);
            } else {
                ++it;
            }
        }
    }

    void removeSnapshot(const std::string& stem) {
        if (options.snapshots.empty())
            return;
        std::error_code ec;
        std::filesystem::remove(options.snapshots / (stem + ".txt"), ec);
        std::filesystem::remove(options.snapshots / (stem + options.snapshotExtension), ec);
    }

    void snapshot(SDL_Renderer* renderer, int w, int h, const std::string& stem, const std::string& text) {
        if (options.snapshots.empty())
            return;
        std::string why;
        if (!saveRendererPixels(renderer, w, h, options.snapshots / (stem + options.snapshotExtension), &why) ||
            !saveTextFile(text, options.snapshots / (stem + ".txt"), &why))
            std::fprintf(stderr, "tazle: %s\n", why.c_str());
    }

    std::string programText(const ProgramView& p) const {
        const term::ProgramConsole& c = *p.console;
        int x = 0, y = 0;
        SDL_GetWindowPosition(p.sdl.window, &x, &y);
        std::string out = "program " + c.commandLine() + "\nat " + std::to_string(x) + " " + std::to_string(y) + " size " +
                          std::to_string(p.sdl.width) + " " + std::to_string(p.sdl.height) + "\nfoot " +
                          consoleFootText(c) + "\n";
        for (int row = 0; row < c.screen().rows(); ++row)
            out += c.screen().rowText(row) + "\n";
        return out;
    }

    void redraw() {
        syncWindows(sceneOf(rt.looks()));
        for (auto& [h, v] : dialogs) {
            v->painter->paint(v->scene);
            int x = 0, y = 0;
            SDL_GetWindowPosition(v->sdl.window, &x, &y);
            snapshot(v->sdl.renderer, v->geometry.width, v->geometry.height, "window-" + hex4(h),
                     layoutText(v->scene, base(), x, y));
            SDL_RenderPresent(v->sdl.renderer);
        }
        for (auto& p : programs) {
            const bool active = SDL_GetKeyboardFocus() == p->sdl.window;
            paintConsole(p->sdl.renderer, *p->texts, *p->console, active);
            snapshot(p->sdl.renderer, p->sdl.width, p->sdl.height, "program-" + std::to_string(p->number), programText(*p));
            SDL_RenderPresent(p->sdl.renderer);
        }
        bringActiveForward();
        dirty = false;
        traceFrame();
    }

    void traceFrame() {
        if (options.trace.empty())
            return;
        std::ofstream out(options.trace, std::ios::app);
        if (!firstFrameTraced) {
            firstFrameTraced = true;
            out << "first-frame-wall-ns " << wallNanoseconds() << "\n";
        }
        const auto now = Clock::now();
        for (auto [at, name] : {std::pair{&pressAt, "key-press-to-frame-us"}, std::pair{&releaseAt, "key-release-to-frame-us"}}) {
            if (!*at)
                continue;
            out << name << " " << std::chrono::duration_cast<std::chrono::microseconds>(now - **at).count() << "\n";
            at->reset();
        }
    }

    // ---- the loop ------------------------------------------------------------------------------

    bool run() {
        if (!begin()) {
            end();
            return false;
        }
        rt.runUntilIdle();
        adoptPrograms();
        redraw();
        bool going = true;
        while (going && rt.anyTaskAlive()) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, kIdleWaitMs)) {
                going = handle(event);
                while (going && SDL_PollEvent(&event))
                    going = handle(event);
            }
            rt.runUntilIdle();
            adoptPrograms();
            watchPrograms();
            if (rt.deliverChanges()) {
                rt.runUntilIdle();
                dirty = true;
            }
            if (dirty && rt.anyTaskAlive())
                redraw();
        }
        const bool ok = error.empty();
        end();
        return ok;
    }
};

GuiDriver::GuiDriver(GuiOptions options) : options_(std::move(options)) {}

GuiDriver::~GuiDriver() {
    if (impl_)
        impl_->end();
}

bool GuiDriver::run(Runtime& runtime) {
    impl_ = std::make_unique<Impl>(runtime, options_);
    const bool ok = impl_->run();
    error_ = impl_->error;
    return ok;
}

std::optional<ProgramWindow> GuiDriver::openProgramWindow(std::string_view shownCommandLine) {
    return impl_ ? impl_->openProgramWindow(shownCommandLine) : std::nullopt;
}

}  // namespace tz

// The graphical driver's windows: one SDL window for each visible top-level window of the
// runtime, placed and sized from its look, drawn by the painter after each change; pictures,
// layouts and frame times for tests and measuring.
#include "drivers/graphical/gui_impl.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "drivers/graphical/console_view.h"
#include "drivers/graphical/layout_dump.h"
#include "drivers/graphical/scene_source.h"
#include "drivers/graphical/snapshot.h"

namespace tz {

using namespace tz::gui;

namespace {

// Taken from the system clock and counted from its epoch, so the value can be compared with a time
// that another process noted.
std::int64_t wallNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The mask drops higher bits, so four digits and the terminator fit the buffer: 0x203 gives 0203.
// The result is part of the snapshot names, so syncWindows can remove the files that redraw wrote.
std::string gui::hex4(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFF);
    return buffer;
}

// Where a new window goes: where the runtime has it on its screen, a cell a letter's width
// across and a line down; a dialog so that its client area stands where it does in its owner's.
std::pair<int, int> GuiDriver::Impl::placeFor(const SceneWindow& w, const FrameGeometry& g) const {
    const auto clientCell = [](const SceneWindow& s) {
        const int frame = s.frame == FrameKind::None ? 0 : 1;
        return std::pair{s.cells.x + frame, s.cells.y + frame};
    };
    auto owner = dialogs.find(w.owner);
    if (owner == dialogs.end())
        return {screenOrigin.first + w.cells.x * base().x, screenOrigin.second + w.cells.y * base().y};
    const DialogView& o = *owner->second;
    int ox = 0, oy = 0;
    SDL_GetWindowPosition(o.sdl.window, &ox, &oy);
    const auto [cx, cy] = clientCell(w);
    const auto [ocx, ocy] = clientCell(o.scene);
    return {ox + o.geometry.client.x + (cx - ocx) * base().x - g.client.x,
            oy + o.geometry.client.y + (cy - ocy) * base().y - g.client.y};
}

void GuiDriver::Impl::syncWindows(std::vector<SceneWindow> scene) {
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
            v->order = ++windowsOpened;
            if (auto owner = dialogs.find(w.owner); owner != dialogs.end())
                SDL_SetWindowModalFor(v->sdl.window, owner->second->sdl.window);
            it = dialogs.emplace(w.handle, std::move(v)).first;
        }
        DialogView& v = *it->second;
        v.sdl.resize(g.width, g.height);
        v.sdl.dragHeight = g.border + g.captionHeight;
        v.sdl.setSizable(coversScreen(w));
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
            it = dialogs.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_Window* GuiDriver::Impl::topWindowOf(HWND window) const {
    SDL_Window* found = nullptr;
    for (auto it = dialogs.find(window); it != dialogs.end(); it = dialogs.find(it->second->scene.owner)) {
        found = it->second->sdl.window;
        if (it->second->scene.owner == it->first)
            break;
    }
    return found;
}

bool GuiDriver::Impl::coversScreen(const SceneWindow& w) const {
    const auto [width, height] = rt.screenSize();
    return w.cells.x == 0 && w.cells.y == 0 && w.cells.w == width && w.cells.h == height;
}

// The screen takes the size of a window that covers it, in whole cells; the window is then made
// that size exactly at the next frame.
void GuiDriver::Impl::onResized(DialogView& v, int width, int height) {
    v.sdl.width = width;
    v.sdl.height = height;
    if (!coversScreen(v.scene))
        return;
    const FrameGeometry& g = v.geometry;
    // The frame counts as two cells although it is drawn in border pixels. With a width of 655, a
    // border of 1 and a base of 7, 653 / 7 gives 93 client columns and 95 in all; at least one
    // client cell is kept.
    const int frameCells = v.scene.frame == FrameKind::None ? 0 : 2;
    const int columns = std::max(1, (width - 2 * g.border) / base().x) + frameCells;
    const int rows = std::max(1, (height - 2 * g.border - g.captionHeight) / base().y) + frameCells;
    // A change of less than a cell can leave the count as it was, and the runtime is then not
    // told.
    if (std::pair{columns, rows} == rt.screenSize())
        return;
    rt.setScreenSize(columns, rows);
    afterInput();
}

void GuiDriver::Impl::removeSnapshot(const std::string& stem) {
    if (options.snapshots.empty())
        return;
    // With an error code, a file that can't be removed raises no exception.
    std::error_code ec;
    std::filesystem::remove(options.snapshots / (stem + ".txt"), ec);
    std::filesystem::remove(options.snapshots / (stem + options.snapshotExtension), ec);
}

void GuiDriver::Impl::snapshot(SDL_Renderer* renderer, int w, int h, const std::string& stem, const std::string& text) {
    if (options.snapshots.empty())
        return;
    std::string why;
    // If the picture fails, the text is not tried, so why holds the one failure that is printed.
    if (!saveRendererPixels(renderer, w, h, options.snapshots / (stem + options.snapshotExtension), &why) ||
        !saveTextFile(text, options.snapshots / (stem + ".txt"), &why))
        std::fprintf(stderr, "tazle: %s\n", why.c_str());
}

void GuiDriver::Impl::redraw() {
    syncWindows(sceneOf(rt.looks()));
    for (auto& [h, v] : dialogs) {
        v->painter->paint(v->scene);
        int x = 0, y = 0;
        SDL_GetWindowPosition(v->sdl.window, &x, &y);
        snapshot(v->sdl.renderer, v->geometry.width, v->geometry.height, "window-" + hex4(h),
                 layoutText(v->scene, base(), x, y, SDL_GetKeyboardFocus() == v->sdl.window));
        SDL_RenderPresent(v->sdl.renderer);
    }
    for (auto& p : programs) {
        const bool active = SDL_GetKeyboardFocus() == p->sdl.window;
        paintConsole(p->sdl.renderer, *p->texts, *p->console, active);
        snapshot(p->sdl.renderer, p->sdl.width, p->sdl.height, "program-" + std::to_string(p->number), programText(*p));
        SDL_RenderPresent(p->sdl.renderer);
    }
    placeKeyboard();
    dirty = false;
    traceFrame();
}

void GuiDriver::Impl::traceFrame() {
    if (options.trace.empty())
        return;
    std::ofstream out(options.trace, std::ios::app);
    if (!firstFrameTraced) {
        firstFrameTraced = true;
        out << "first-frame-wall-ns " << wallNanoseconds() << "\n";
    }
    const auto now = Clock::now();
    for (auto [at, name] :
         {std::pair{&pressAt, "key-press-to-frame-us"}, std::pair{&releaseAt, "key-release-to-frame-us"}}) {
        if (!*at)
            continue;
        out << name << " " << std::chrono::duration_cast<std::chrono::microseconds>(now - **at).count() << "\n";
        at->reset();
    }
}

}  // namespace tz

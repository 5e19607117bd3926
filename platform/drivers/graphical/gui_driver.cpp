#include "drivers/graphical/gui_driver.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "drivers/graphical/gui_impl.h"
#include "drivers/graphical/window_focus.h"

namespace tz {

using namespace tz::gui;

namespace {

constexpr int kIdleWaitMs = 20;     // program output and disk changes show within this
constexpr int kScreenColumns = 80;  // the least screen a maximized window covers, in cells,
constexpr int kScreenRows = 25;     // where the desktop holds it
constexpr int kShareOver = 2;       // a maximized window takes two thirds of the desktop
constexpr int kShareUnder = 3;
constexpr int kFixedFontPixels = 14;
constexpr SDL_Rect kFallbackDesktop{0, 0, 1024, 768};  // where SDL tells no size

// The part of the display that windows may take (without a desktop's panels).
SDL_Rect usableDesktop() {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
        SDL_GetDisplayBounds(0, &r);
    if (r.w <= 0 || r.h <= 0)
        r = kFallbackDesktop;
    return r;
}

}  // namespace

void GuiDriver::Impl::fitScreen() {
    const SDL_Rect desk = usableDesktop();
    SceneWindow framed;  // a maximized window's frame and caption bar
    const FrameGeometry g = frameOf(framed, base());
    const auto columnsIn = [&](int px) { return std::max(1, (px - 2 * g.border) / base().x) + 2; };
    const auto rowsIn = [&](int px) { return std::max(1, (px - 2 * g.border - g.captionHeight) / base().y) + 2; };
    const int columns =
        std::max(columnsIn(desk.w * kShareOver / kShareUnder), std::min(kScreenColumns, columnsIn(desk.w)));
    const int rows = std::max(rowsIn(desk.h * kShareOver / kShareUnder), std::min(kScreenRows, rowsIn(desk.h)));
    rt.setScreenSize(columns, rows);
    // The screen's corner, so that a maximized window stands in the middle of the desktop.
    const int width = (columns - 2) * base().x + 2 * g.border;
    const int height = (rows - 2) * base().y + 2 * g.border + g.captionHeight;
    screenOrigin = {desk.x + std::max(0, (desk.w - width) / 2), desk.y + std::max(0, (desk.h - height) / 2)};
}

GuiOptions guiOptionsFromEnvironment() {
    GuiOptions o;
    if (const char* dir = std::getenv("TAZLE_GUI_SNAPSHOTS"); dir && *dir)
        o.snapshots = dir;
    // Text that is no number reads as 0 and becomes 6; 200 becomes 72.
    if (const char* pixels = std::getenv("TAZLE_GUI_FONT_PIXELS"); pixels && *pixels)
        o.fontPixels = std::clamp(std::atoi(pixels), 6, 72);
    if (const char* format = std::getenv("TAZLE_GUI_SNAPSHOT_FORMAT"); format && std::string(format) == "png")
        o.snapshotExtension = ".png";
    if (const char* file = std::getenv("TAZLE_GUI_TRACE"); file && *file)
        o.trace = file;
    return o;
}

bool GuiDriver::Impl::begin() {
    if (!sdl.start(&error))
        return false;
    spareClosedWindows();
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
    fitScreen();
    return true;
}

void GuiDriver::Impl::end() {
    if (!sdl.running())
        return;
    for (const InputEvent& e : keys.releaseAll()) rt.postInput(e);
    // The pictures of windows go with them.
    for (const auto& [h, v] : dialogs) removeSnapshot("window-" + hex4(h));
    for (const auto& p : programs) removeSnapshot("program-" + std::to_string(p->number));
    dialogs.clear();
    programs.clear();
    font.reset();
    fixed.reset();
    sdl.stop();
}

bool GuiDriver::Impl::run() {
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
        if (rt.taskAtWork() ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, kIdleWaitMs)) {
            going = handle(event);
            while (going && SDL_PollEvent(&event)) going = handle(event);
        }
        rt.runUntilIdle();
        if (rt.taskAtWork())
            dirty = true;  // its progress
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
    // Before the first run there is no Impl, and the caller gets nothing.
    return impl_ ? impl_->openProgramWindow(shownCommandLine) : std::nullopt;
}

}  // namespace tz

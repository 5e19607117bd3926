// The graphical driver's state while it runs, and the parts of its work, each in a file of its
// own: set-up and the loop (gui_driver.cpp), input (gui_input.cpp), windows and drawing
// (gui_windows.cpp), the windows of outside programs (gui_programs.cpp).
#pragma once

#include <SDL.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drivers/graphical/font.h"
#include "drivers/graphical/gui_driver.h"
#include "drivers/graphical/painter.h"
#include "drivers/graphical/scene.h"
#include "drivers/graphical/sdl_session.h"
#include "drivers/graphical/sdl_window.h"
#include "drivers/graphical/text_cache.h"
#include "drivers/terminal/key_translator.h"
#include "drivers/terminal/program_console.h"
#include "drivers/terminal/program_starts.h"

namespace tz {

namespace gui {

using Clock = std::chrono::steady_clock;

// A top-level window of the runtime and the SDL window that shows it.
struct DialogView {
    HWND handle = 0;
    SdlWindow sdl;
    std::unique_ptr<Painter> painter;
    SceneWindow scene;
    FrameGeometry geometry;
    std::string title;
    int order = 0;  // when it opened, among every window of the driver
};

// An outside program's window.
struct ProgramView {
    std::unique_ptr<term::ProgramConsole> console;
    SdlWindow sdl;
    std::unique_ptr<TextCache> texts;
    int number = 0;
    int order = 0;
};

// The window last given the keyboard: a dialog's handle or a program window's number.
struct KeyboardHolder {
    HWND dialog = 0;
    int program = 0;
    bool operator==(const KeyboardHolder&) const = default;
};

// A handle as the pictures' file names spell it.
std::string hex4(unsigned value);

}  // namespace gui

struct GuiDriver::Impl {
    using DialogView = gui::DialogView;
    using ProgramView = gui::ProgramView;
    using Clock = gui::Clock;

    Runtime& rt;
    GuiOptions options;
    std::string error;
    std::optional<gui::Font> font;
    std::optional<gui::Font> fixed;
    gui::SdlSession sdl;
    std::map<HWND, std::unique_ptr<DialogView>> dialogs;
    std::vector<std::unique_ptr<ProgramView>> programs;
    term::ProgramStarts starts;
    int programsOpened = 0;
    int windowsOpened = 0;
    term::KeyTranslator keys;
    gui::KeyboardHolder keyboardGiven;
    std::pair<int, int> screenOrigin;  // where the runtime's screen stands on the desktop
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

    gui::BaseUnits base() const { return font->baseUnits(); }

    // gui_driver.cpp: set-up, tear-down and the loop.
    bool begin();
    // The runtime's screen from the desktop's size.
    void fitScreen();
    void end();
    bool run();

    // gui_input.cpp
    DialogView* dialogOfWindow(Uint32 id);
    void afterInput();
    void post(InputEvent e);
    void onKey(const SDL_KeyboardEvent& event);
    void onProgramKey(ProgramView* view, const term::KeyInput& k);
    void onButton(const SDL_MouseButtonEvent& event);
    void clickAt(DialogView& v, int px, int py, bool twice);
    // Dragging in a list of one selection moves its selection with the pointer; past its ends
    // the list scrolls.
    void onMotion(const SDL_MouseMotionEvent& event);
    void onWheel(const SDL_MouseWheelEvent& event);
    // The wheel scrolls a list without moving its selection.
    void scrollList(HWND list, int lines);
    void onWindowEvent(const SDL_WindowEvent& event);
    // The newest of the runtime's active window and the programs' windows comes in front and
    // takes the keyboard, once each time that changes; a disabled owner gives it to its dialog.
    void placeKeyboard();
    // False when the loop should stop.
    bool handle(const SDL_Event& event);

    // gui_windows.cpp
    // Where a new window goes: where the runtime has it on its screen, a cell a letter's width
    // across and a line down; a dialog so that its client area stands where it does in its owner's.
    std::pair<int, int> placeFor(const gui::SceneWindow& w, const gui::FrameGeometry& g) const;
    void syncWindows(std::vector<gui::SceneWindow> scene);
    // The SDL window of the window that owns this one and has no owner itself (the host's).
    SDL_Window* topWindowOf(HWND window) const;
    // A window that covers the runtime's screen (a maximized one): its size is the screen's.
    bool coversScreen(const gui::SceneWindow& w) const;
    void onResized(DialogView& v, int width, int height);
    void removeSnapshot(const std::string& stem);
    void snapshot(SDL_Renderer* renderer, int w, int h, const std::string& stem, const std::string& text);
    void redraw();
    void traceFrame();

    // gui_programs.cpp
    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine);
    void adoptPrograms();
    void openProgramView(std::unique_ptr<term::ProgramConsole> console);
    void watchPrograms();
    ProgramView* programOfWindow(Uint32 id);
    void closeProgram(ProgramView* view);
    std::string programText(const ProgramView& p) const;
};

}  // namespace tz

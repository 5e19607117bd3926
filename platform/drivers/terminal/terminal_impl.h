// The terminal driver's state and its parts, for the files that make it up: terminal modes and
// signals, the windows of outside programs, input, drawing, and the loop.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drivers/cells/row_layout.h"
#include "drivers/terminal/curses_screen.h"
#include "drivers/terminal/dialog_keys.h"
#include "drivers/terminal/input_decoder.h"
#include "drivers/terminal/key_translator.h"
#include "drivers/terminal/program_console.h"
#include "drivers/terminal/program_starts.h"
#include "drivers/terminal/terminal_driver.h"
#include "drivers/terminal/viewport.h"
#include "kernel/unique_fd.h"

namespace tz {

using namespace tz::term;  // this header is the terminal driver's own

// SIGTERM, SIGHUP, SIGINT: the loop ends and the terminal is given back as it was.
inline constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The stop signal that came, 0: none.
int pendingStopSignal();
// Where a program's window stands on a terminal of w x h.
Rect consoleBox(int w, int h);

struct TerminalDriver::Impl {
    Runtime& rt;
    TerminalOptions options;
    std::string error;
    CursesScreen screen;
    InputDecoder decoder;
    KeyTranslator keys;
    DialogKeys dialogKeys;
    struct LastClick {
        int col = -1, row = -1;
        std::chrono::steady_clock::time_point at;
    } lastClick;
    View view;
    // The looks as last drawn: a dialog taller than the screen laid on fewer rows.
    cells::RowLayout shown;
    int width = 80, height = 25;
    std::vector<std::unique_ptr<ProgramConsole>> consoles;  // open windows, the top one last
    // Opened for a start not yet seen, by the handle the start's record carries.
    ProgramStarts starts;  // windows given to starts not yet seen
    UniqueFd wakeRead, wakeWrite;
    struct sigaction oldWinch {};
    struct sigaction oldStop[std::size(kStopSignals)]{};
    bool winchInstalled = false;
    bool stopInstalled = false;
    bool kittyPushed = false;
    bool otherKeys = false;
    bool modesOn = false;
    bool dirty = true;

    Impl(Runtime& r, TerminalOptions o) : rt(r), options(o) {}

    // ---- terminal modes, signals and the screen size (terminal_modes.cpp)
    bool begin();
    void end();
    void readSize();
    void onResize();
    void onReply(const TerminalReply& r);

    // ---- the windows of outside programs (program_windows.cpp)
    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine);
    // Windows for the programs started since the last look.
    void adoptPrograms();
    void watchPrograms();
    // A key in a running program's window: to the program, but for the stop key and the answer
    // to its question.
    void onProgramKey(ProgramConsole& c, const KeyInput& k);
    void drawConsole(const ProgramConsole& c, bool top);

    // ---- the terminal's keys and mouse as the runtime's input (terminal_input.cpp)
    void onKey(const KeyInput& k);
    void onMouse(const MouseInput& m);
    // The visible, enabled control with that id in the active dialog, or 0.
    HWND controlInActive(int id) const;
    // As a mouse click on it would: the dialog's keyboard may be taken by a hook.
    void clickInActive(int id);
    void handle(std::vector<TerminalEvent> events);

    // ---- drawing the looks and placing the cursor (terminal_drawing.cpp)
    std::optional<Rect> focusRect(const ScreenLooks& looks) const;
    void drawCanvas(const ScreenLooks& looks);
    // The driver's keys for OK and Cancel, in the bottom frame of the active dialog.
    void drawDialogKeysHint(const ScreenLooks& looks);
    // The cursor: in a running program's window where its terminal has it, else at the caret
    // that the focused control's look gives.
    void placeCursor(const ScreenLooks& looks);
    void redraw();

    // ---- the loop (terminal_driver.cpp)
    bool run();
};

}  // namespace tz

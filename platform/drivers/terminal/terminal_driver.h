// The terminal driver: the runtime at a text terminal. It draws the runtime's screen with ncurses,
// turns the terminal's keys and mouse clicks into the runtime's input, and gives every outside
// program a window of its own with a pty, in which it shows what the program writes and to which
// it sends the keys typed while that window is open.
#pragma once

#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace tz {

struct TerminalOptions {
    int escapeDelayMs = 40;           // a lone ESC not followed within this is the Esc key
    bool askKeyboardProtocol = true;  // ask the terminal for kitty's key release reports
    bool mouse = true;
};

class TerminalDriver : public NullDriver {
public:
    explicit TerminalDriver(TerminalOptions options = {});
    ~TerminalDriver() override;
    TerminalDriver(const TerminalDriver&) = delete;
    TerminalDriver& operator=(const TerminalDriver&) = delete;

    // Takes over the terminal and runs until the runtime's tasks have all ended, then gives the
    // terminal back. False, with the reason in error(), when the terminal cannot be used.
    bool run(Runtime& runtime) override;
    // A window with a pty of its own while the terminal is taken over.
    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine) override;

private:
    struct Impl;
    TerminalOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tz

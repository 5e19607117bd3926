// The driver interface: what connects the runtime to a screen and a keyboard, or to a test.
//
// What a driver must do:
//  - turn its events into input records (InputEvent: key press and release by virtual-key code;
//    a click, double click or wheel turn on a window handle at a cell of it) and post them with
//    Runtime::postInput, then let the tasks run (Runtime::runUntilIdle);
//  - draw what the windows publish (Runtime::looks()) and place the caret from those looks; a
//    driver never names a control class nor asks a control for its state;
//  - end its run when the tasks have ended or when no more input can come, so that nothing waits
//    for input that cannot come (Runtime::run then ends what is still open as Esc would);
//  - where it shows outside programs in windows of its own, open one when asked and match it to
//    the started program by the handle it gave (ProgramRecord::window).
// NullDriver does each of these for no screen and no input; a driver derives from it and
// overrides the entries it has. The core never includes a driver's header: main picks the driver
// and hands it to Runtime::run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

class Runtime;

struct ProgramStdioSet {
    int input = -1;
    int output = -1;
    std::string terminal;  // a pty's path: the program's controlling terminal, in place of both
};

// A driver's window for an outside program: the descriptors the program gets, and the handle by
// which the driver knows the window again in the program's record.
struct ProgramWindow {
    ProgramStdioSet stdio;
    std::uint32_t handle = 0;  // not 0
};

class Driver {
public:
    virtual ~Driver() = default;

    // Runs until the tasks have ended or no more input can come. False: error() says why.
    virtual bool run(Runtime& runtime) = 0;
    virtual const std::string& error() const = 0;
    // An outside program is about to start (its command as the user may see it): a window for
    // it, or none (the launcher's defaults).
    virtual std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine) = 0;
};

// No screen, no input: the tasks run until they wait, and then nothing more can come.
class NullDriver : public Driver {
public:
    bool run(Runtime& runtime) override;
    const std::string& error() const override { return error_; }
    std::optional<ProgramWindow> openProgramWindow(std::string_view) override { return std::nullopt; }

protected:
    std::string error_;
};

}  // namespace tz

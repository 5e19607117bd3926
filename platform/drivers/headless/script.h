// Scripts for the headless driver, for tests and for people who automate: one command a line, its
// words as tzwords.h splits them ('#' starts a comment, a word in double quotes may hold blanks).
//
//   key NAME          press and release (NAME such as A, 5, F5, Enter, Esc, Num7; alt+ ctrl+ shift+)
//   press NAME        one press;   release NAME   one release
//   type "TEXT"       characters into the focused control
//   set ID "TEXT"     edit field ID gets the focus and TEXT replaces its whole text
//   focus ID          the control ID of the active window gets the focus
//   click ID          a click on the control ID of the active window
//   pick ID "TEXT"    a click on the first item of list box ID that begins with TEXT
//   dblpick ID "TEXT" a double click on it
//   resize W H        the screen becomes W by H cells (at least 20 by 5)
//   wait              run until every task waits and every outside program has ended
//   screen            print the screen between "--- screen" and "---"
//   expect "TEXT"     the screen must show TEXT, or the run ends with an error
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"

namespace tz {

struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

struct ScriptError {
    int line = 0;
    std::string message;
    std::string text() const { return "line " + std::to_string(line) + ": " + message; }
};

// Reads and checks a whole script; the first bad line gives the error.
std::optional<std::vector<ScriptCommand>> parseScript(std::istream& in, ScriptError* error);

class ScriptRunner {
public:
    ScriptRunner(HeadlessDriver& driver, std::ostream& out) : driver_(driver), out_(out) {}
    // Runs the commands; false with the error at the first one that fails.
    bool run(const std::vector<ScriptCommand>& commands, ScriptError* error);

private:
    bool execute(const ScriptCommand& command, std::string* error);
    HeadlessDriver& driver_;
    std::ostream& out_;
};

// The headless driver worked by a script: once the script has run out no input can come, and
// the run ends. error() names the line that failed.
class ScriptDriver : public HeadlessDriver {
public:
    ScriptDriver(Runtime& runtime, std::vector<ScriptCommand> commands, std::ostream& out)
        : HeadlessDriver(runtime), commands_(std::move(commands)), out_(out) {}
    bool run(Runtime& runtime) override;

private:
    std::vector<ScriptCommand> commands_;
    std::ostream& out_;
};

}  // namespace tz

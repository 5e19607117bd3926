// What the three programs share around their own work: taking the command (passwords wiped
// first), reporting a failure as one clear line, and the exit status.
#pragma once

#include <functional>
#include <string>

#include "common/command_line.h"
#include "common/exit_status.h"

namespace tz::arc {

// Runs `body` with the command; a Failure (or an I/O error) becomes its message on standard
// error and its exit status.
int runProgram(const char* program, PasswordSwitch passwords, int argc, char** argv,
               const std::function<ExitStatus(const Command&)>& body);

// Each line these print is one line on the terminal, whatever names it holds: the bytes a
// terminal takes as controls (line breaks among them) are shown escaped, as escapeControls()
// shows them. So are the messages of a failure.

// Prints one line of what the program does (standard output, flushed).
void say(const std::string& line);
// say() for many lines in a row: they are kept and written in large pieces, the rest when it
// goes or is flushed.
class SaidLines {
public:
    SaidLines() = default;
    ~SaidLines() { flush(); }
    SaidLines(const SaidLines&) = delete;
    SaidLines& operator=(const SaidLines&) = delete;

    void add(const std::string& line);
    void flush();

private:
    std::string pending_;
};

// Prints a warning (standard error).
void warn(const char* program, const std::string& line);

}  // namespace tz::arc

// What the three programs share around their own work: taking the command (passwords wiped
// first), reporting a failure as one clear line, and the exit status.
#pragma once

#include <chrono>
#include <cstdint>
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

// How far one large file has come, as a percentage in one line updated in place on a terminal
// ("  Inflating: E:\OUT\BIG.BIN  42%", a carriage return before each update), at most ten
// times a second; the line is cleared when it goes. Nothing is printed for a file of at most
// kLeast bytes, or when standard output is no terminal, so that logs stay as they are.
class Progress {
public:
    static constexpr std::uint64_t kLeast = 4 << 20;

    // `label` gives the text before the percentage, shown escaped as say() shows a line; it is
    // asked for only where the progress is shown.
    Progress(std::uint64_t total, const std::function<std::string()>& label);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` bytes of the total are there.
    void update(std::uint64_t done);

    // Whether a file of `total` bytes would show its progress.
    static bool showsFor(std::uint64_t total);
    bool shown() const { return shown_; }

private:
    void print(unsigned percent);

    bool shown_ = false;  // a terminal, a large file
    std::string label_;
    std::uint64_t total_ = 0;
    unsigned percent_ = 0;
    std::size_t width_ = 0;  // of the line last printed
    std::chrono::steady_clock::time_point next_{};
};

// Prints a warning (standard error).
void warn(const char* program, const std::string& line);

}  // namespace tz::arc

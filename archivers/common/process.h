// Runs a helper program (zip, unzip) with an argument vector, never through a shell, in a
// session of its own without a controlling terminal, so that it cannot ask the user anything
// behind our back.
//
// A password goes over a pseudo-terminal made for the run: the helper reads it from /dev/tty
// with echo off, as it would from a person. It never appears in an argument list or in an
// environment, where other processes could read it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz::arc {

struct ProcessOptions {
    std::string input;                             // standard input, then end of input
    std::optional<std::string> password;           // answer for each password prompt
    unsigned maxPasswordAnswers = 2;               // more prompts than this end the helper
    std::function<void(std::string_view)> onLine;  // each line of output as it comes
    std::filesystem::path workingDirectory;        // where the helper starts; empty: ours
    std::function<void()> onTick;                  // called about ten times a second while it runs
};

struct ProcessResult {
    int exitCode = -1;         // -1: killed, or ended by a signal
    bool notFound = false;     // the program could not be started
    int startError = 0;        // why not (errno of exec): ENOENT, E2BIG, ...
    bool noDirectory = false;  // it could not enter its working directory (startError says why)
    bool tooManyPrompts = false;
    unsigned passwordAnswers = 0;
    std::vector<std::string> lines;
};

// Throws Stopped, once the helper and whatever it started have ended, when a stop signal
// arrives while it runs.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options);

// Splits `items` into runs of consecutive items, each within `budget` bytes as arguments (an
// item costs its bytes, its terminating zero and its pointer). An item larger than the budget
// goes alone.
std::vector<std::vector<std::string>> argumentBatches(const std::vector<std::string>& items, std::size_t budget);

// Room for the variable arguments of one helper run: half of what the system allows, less
// our environment (which the helper gets too), kept between 16 KiB and 1 MiB.
std::size_t argumentBudget();

}  // namespace tz::arc

// Programs a test runs or starts: found on PATH, run to their end with their output captured,
// or started in the background and stopped again.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tz::test {

std::optional<std::filesystem::path> findProgram(const std::string& name);

struct ProgramResult {
    int status = -1;
    std::string out;
};

// Runs a program without a shell, its standard input /dev/null, with `extraEnv` in its
// environment (in place of a variable of the same name); output and errors captured.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// Starts a program with these file actions; 0 when it cannot start.
pid_t spawnProgram(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                   const posix_spawn_file_actions_t* actions);

// Starts a program in the background; its output and errors go to `log`. 0 when it cannot start.
pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                   const std::filesystem::path& log);

// Ends a program started so (SIGTERM, then SIGKILL after `grace`) and reaps it; its exit status,
// or 128 + the signal that ended it.
int stopProgram(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
// Its exit status once it has ended by itself within `patience`, reaped; nothing while it runs.
std::optional<int> waitProgram(pid_t pid, std::chrono::milliseconds patience);

}  // namespace tz::test

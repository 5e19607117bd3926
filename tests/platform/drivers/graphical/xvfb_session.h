// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), waited
// for until it is ready, and ended with the session. xdotool sends real key and mouse events to it.
#pragma once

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

// Runs a program without a shell, with `extraEnv` added to the environment; output and errors captured.
ProgramResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// Starts a program in the background; its output and errors go to `log`. 0 when it cannot start.
pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                   const std::filesystem::path& log);

// Ends a program started so (SIGTERM, then SIGKILL after `grace`) and reaps it; its exit status,
// or 128 + the signal that ended it.
int stopProgram(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
// Its exit status once it has ended by itself within `patience`, reaped; nothing while it runs.
std::optional<int> waitProgram(pid_t pid, std::chrono::milliseconds patience);

class XvfbSession {
public:
    // Nothing, with the reason, when Xvfb is not installed or does not start.
    static std::optional<XvfbSession> start(std::string* why);
    XvfbSession(XvfbSession&& other) noexcept;
    XvfbSession& operator=(XvfbSession&&) = delete;
    XvfbSession(const XvfbSession&) = delete;
    ~XvfbSession();

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

    // xdotool with these arguments on this display; true when it succeeded.
    bool xdotool(const std::vector<std::string>& args) const;
    bool click(int x, int y) const;
    bool key(const std::string& name) const;

private:
    XvfbSession(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace tz::test

// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), waited
// for until it is ready, and ended with the session; bare, or with a window manager (openbox)
// started on it. xdotool sends real key and mouse events to it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tz::test {

class XvfbSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 800;

    // Nothing, with the reason, when Xvfb is not installed or does not start.
    static std::optional<XvfbSession> start(std::string* why);
    // Starts openbox on the server, its files under `home`, and waits until it manages the
    // screen; false, with the reason, when it does not.
    bool startWindowManager(const std::filesystem::path& home, std::string* why);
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
    pid_t windowManager_ = 0;
    std::string display_;
};

}  // namespace tz::test

#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tz::test {

namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

constexpr auto kXvfbPatience = 20s;

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<XvfbSession> XvfbSession::start(std::string* why) {
    const auto xvfb = findProgram("Xvfb");
    if (!xvfb) {
        *why = "Xvfb is not installed";
        return std::nullopt;
    }
    // Xvfb picks a free display itself and writes its number here once it takes connections.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const pid_t pid = spawnProgram(
        {xvfb->string(), "-displayfd", "3", "-screen", "0",
         std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp", "-noreset"},
        {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid == 0) {
        ::close(fds[0]);
        *why = "Xvfb does not start";
        return std::nullopt;
    }
    std::string number;
    const auto until = std::chrono::steady_clock::now() + kXvfbPatience;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        stopProgram(pid);
        *why = "Xvfb did not say which display it took";
        return std::nullopt;
    }
    return XvfbSession(pid, ":" + number.substr(0, number.find('\n')));
}

XvfbSession::XvfbSession(XvfbSession&& other) noexcept
    : pid_(other.pid_), windowManager_(other.windowManager_), display_(std::move(other.display_)) {
    other.pid_ = 0;
    other.windowManager_ = 0;
}

XvfbSession::~XvfbSession() {
    if (windowManager_ > 0)
        stopProgram(windowManager_);
    if (pid_ > 0)
        stopProgram(pid_);
}

bool XvfbSession::startWindowManager(const fs::path& home, std::string* why) {
    const auto openbox = findProgram("openbox");
    if (!openbox) {
        *why = "openbox is not installed";
        return false;
    }
    const std::string query = std::string(TAZLE_BIN_DIR) + "/tazle-x-query";
    const std::vector<std::string> env = {"DISPLAY=" + display_, "HOME=" + home.string(),
                                          "XDG_CONFIG_HOME=" + (home / "config").string(),
                                          "XDG_CACHE_HOME=" + (home / "cache").string()};
    windowManager_ = startProgram({openbox->string(), "--sm-disable"}, env, home / "openbox.log");
    if (windowManager_ == 0) {
        *why = "openbox does not start";
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + kXvfbPatience;
    while (std::chrono::steady_clock::now() < until) {
        if (runProgram({query, "wm"}, env).status == 0)
            return true;
        if (waitProgram(windowManager_, 50ms)) {
            windowManager_ = 0;
            *why = "openbox ended at its start: " + readFile(home / "openbox.log");
            return false;
        }
    }
    *why = "openbox did not take the screen";
    return false;
}

bool XvfbSession::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // DISPLAY is given to this run, so the input goes to this session's server.
    return runProgram(argv, {"DISPLAY=" + display_}).status == 0;
}

bool XvfbSession::click(int x, int y) const {
    // `--sync` waits for the pointer to arrive before the click.
    return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

bool XvfbSession::key(const std::string& name) const {
    return xdotool({"key", name});
}

}  // namespace tz::test

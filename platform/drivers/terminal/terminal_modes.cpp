// The terminal driver's terminal modes and signals: taking the terminal over and giving it back,
// the window size, and the terminal's answers about its keyboard protocol.
#include "drivers/terminal/terminal_impl.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tz {

namespace {

// Terminal modes: SGR mouse reports of presses and releases, focus reports, the kitty keyboard
// query followed by the device attributes request (whose answer ends the wait for the first).
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr std::string_view kFocusOn = "\x1b[?1004h";
constexpr std::string_view kFocusOff = "\x1b[?1004l";
constexpr std::string_view kAskKeyboard = "\x1b[?u\x1b[c";
// Disambiguate, event types, alternate keys, all keys as escape codes, associated text.
constexpr std::string_view kKittyPush = "\x1b[>31u\x1b[?u";
constexpr std::string_view kKittyPop = "\x1b[<u";
// xterm's modifyOtherKeys, for terminals without kitty's protocol: Ctrl and Alt with more keys.
constexpr std::string_view kOtherKeysOn = "\x1b[>4;1m";
constexpr std::string_view kOtherKeysOff = "\x1b[>4m";

int gWakeWrite = -1;
volatile sig_atomic_t gStopSignal = 0;

void wake() {
    if (gWakeWrite >= 0) {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(gWakeWrite, &b, 1);
    }
}

void onWindowChange(int) {
    const int saved = errno;
    wake();
    errno = saved;
}

void onStop(int signal) {
    const int saved = errno;
    gStopSignal = signal;
    wake();
    errno = saved;
}

}  // namespace

int pendingStopSignal() {
    return gStopSignal;
}

bool TerminalDriver::Impl::begin() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = "no pipe for the window size signal";
        return false;
    }
    wakeRead.reset(fds[0]);
    wakeWrite.reset(fds[1]);
    gWakeWrite = wakeWrite.get();
    // Installed before ncurses starts, so that ncurses leaves the signal to us.
    struct sigaction sa {};
    sa.sa_handler = onWindowChange;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // the other threads' calls go on; poll here wakes by the pipe
    winchInstalled = ::sigaction(SIGWINCH, &sa, &oldWinch) == 0;
    gStopSignal = 0;
    sa.sa_handler = onStop;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &sa, &oldStop[i]);
    stopInstalled = true;
    if (!screen.begin(&error))
        return false;
    readSize();
    rt.setScreenSize(width, height);
    std::string modes(kFocusOn);
    if (options.mouse)
        modes += kMouseOn;
    if (options.askKeyboardProtocol)
        modes += kAskKeyboard;
    screen.writeRaw(modes);
    modesOn = true;
    return true;
}

void TerminalDriver::Impl::end() {
    for (const InputEvent& e : keys.releaseAll()) rt.postInput(e);
    if (modesOn) {
        std::string modes(kFocusOff);
        if (options.mouse)
            modes += kMouseOff;
        if (kittyPushed)
            modes += kKittyPop;
        if (otherKeys)
            modes += kOtherKeysOff;
        screen.writeRaw(modes);
        modesOn = false;
    }
    screen.end();
    if (winchInstalled)
        ::sigaction(SIGWINCH, &oldWinch, nullptr);
    winchInstalled = false;
    if (stopInstalled)
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &oldStop[i], nullptr);
    stopInstalled = false;
    gWakeWrite = -1;
}

void TerminalDriver::Impl::readSize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        width = ws.ws_col;
        height = ws.ws_row;
        screen.resize(width, height);
    } else {
        width = screen.width();
        height = screen.height();
    }
}

void TerminalDriver::Impl::onResize() {
    char drain[64];
    while (::read(wakeRead.get(), drain, sizeof drain) > 0) {
    }
    readSize();
    rt.setScreenSize(width, height);
    const Rect box = consoleBox(width, height);
    for (auto& c : consoles) c->resize(box.h - 2, box.w - 2);
    dirty = true;
}

void TerminalDriver::Impl::onReply(const TerminalReply& r) {
    switch (r.kind) {
        case TerminalReply::Kind::KeyboardFlags:
            if (!kittyPushed) {
                // The terminal speaks kitty's protocol: ask for releases and modifier keys.
                kittyPushed = true;
                screen.writeRaw(kKittyPush);
            } else {
                decoder.setReleasesReported((r.value & 2) != 0);
            }
            break;
        case TerminalReply::Kind::DeviceAttributes:
            if (!kittyPushed && !otherKeys) {
                otherKeys = true;
                screen.writeRaw(kOtherKeysOn);
            }
            break;
        case TerminalReply::Kind::FocusOut:
            // Keys released while the terminal had no focus are never reported.
            for (const InputEvent& e : keys.releaseAll()) rt.postInput(e);
            rt.runUntilIdle();
            break;
        case TerminalReply::Kind::FocusIn:
            break;
    }
}

}  // namespace tz

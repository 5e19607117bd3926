#include "drivers/terminal/terminal_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "drivers/cells/cell_painter.h"
#include "drivers/terminal/curses_screen.h"
#include "drivers/terminal/dialog_keys.h"
#include "drivers/terminal/input_decoder.h"
#include "drivers/terminal/key_translator.h"
#include "drivers/terminal/program_console.h"
#include "drivers/terminal/screen_cells.h"
#include "drivers/terminal/viewport.h"
#include "kernel/process_launcher.h"

namespace tz {

namespace {

using namespace tz::term;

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

constexpr int kIdlePollMs = 100;   // program output and program ends show within this
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
constexpr int kWheelLines = 3;   // one step of the mouse wheel

// The key of a program's window that ends a program which does not stop by itself: one that
// programs seldom want, asked about before anything is sent.
constexpr WORD kStopKey = VK_F1 + 11;   // F12
constexpr std::chrono::milliseconds kStopGrace{2000};   // from SIGTERM to SIGKILL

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

// SIGTERM, SIGHUP, SIGINT: the loop ends and the terminal is given back as it was.
void onStop(int signal) {
    const int saved = errno;
    gStopSignal = signal;
    wake();
    errno = saved;
}

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The keys of a program's window as it stands, for its frame.
std::string consoleFoot(const ProgramConsole& c) {
    const std::string grace = std::to_string(kStopGrace.count() / 1000) + " s";
    if (c.ended())
        return c.endText() + " - Enter or Esc closes this window";
    switch (c.stopping()) {
    case ProgramConsole::Stopping::Asking:
        return "End the program? y: SIGTERM, SIGKILL after " + grace + "; any other key: no";
    case ProgramConsole::Stopping::Terminated:
        return "Ending - SIGTERM sent, SIGKILL after " + grace;
    case ProgramConsole::Stopping::Killed:
        return "Ending - SIGKILL sent";
    case ProgramConsole::Stopping::No:
        break;
    }
    return "Running - the keys go to the program; Ctrl+C interrupts it, F12 ends it";
}

// Where a program's window stands on a terminal of w x h.
Rect consoleBox(int w, int h) {
    Rect r{2, 1, w - 4, h - 2};
    if (w < 30)
        r.x = 0, r.w = w;
    if (h < 10)
        r.y = 0, r.h = h;
    r.w = std::max(r.w, 4);
    r.h = std::max(r.h, 3);
    return r;
}

}  // namespace

struct TerminalDriver::Impl {
    Runtime& rt;
    TerminalOptions options;
    std::string error;
    CursesScreen screen;
    InputDecoder decoder;
    KeyTranslator keys;
    DialogKeys dialogKeys;
    struct LastClick {
        int col = -1, row = -1;
        std::chrono::steady_clock::time_point at;
    } lastClick;
    View view;
    int width = 80, height = 25;
    std::vector<std::unique_ptr<ProgramConsole>> consoles;   // open windows, the top one last
    // Opened for a start not yet seen, by the handle the start's record carries.
    std::vector<std::pair<std::uint32_t, std::unique_ptr<ProgramConsole>>> pending;
    std::uint32_t nextWindow = 1;
    std::size_t programsSeen = 0;
    UniqueFd wakeRead, wakeWrite;
    struct sigaction oldWinch {};
    struct sigaction oldStop[std::size(kStopSignals)] {};
    bool winchInstalled = false;
    bool stopInstalled = false;
    bool kittyPushed = false;
    bool otherKeys = false;
    bool modesOn = false;
    bool dirty = true;

    Impl(Runtime& r, TerminalOptions o) : rt(r), options(o) {}

    // ---- set-up and tear-down ------------------------------------------------------------------

    bool begin() {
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
        sa.sa_flags = SA_RESTART;   // the other threads' calls go on; poll here wakes by the pipe
        winchInstalled = ::sigaction(SIGWINCH, &sa, &oldWinch) == 0;
        gStopSignal = 0;
        sa.sa_handler = onStop;
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &sa, &oldStop[i]);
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

    void end() {
        for (const InputEvent& e : keys.releaseAll())
            rt.postInput(e);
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
            for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
                ::sigaction(kStopSignals[i], &oldStop[i], nullptr);
        stopInstalled = false;
        gWakeWrite = -1;
    }

    void readSize() {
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

    void onResize() {
        char drain[64];
        while (::read(wakeRead.get(), drain, sizeof drain) > 0) {
        }
        readSize();
        rt.setScreenSize(width, height);
        const Rect box = consoleBox(width, height);
        for (auto& c : consoles)
            c->resize(box.h - 2, box.w - 2);
        dirty = true;
    }

    // ---- outside programs ------------------------------------------------------------------------

    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine) {
        if (!modesOn)
            return std::nullopt;   // the terminal is not ours (any more)
        const Rect box = consoleBox(width, height);
        std::string why;
        auto pty = Pty::open(box.h - 2, box.w - 2, &why);
        if (!pty)
            return std::nullopt;   // the launcher's defaults: output kept, no window
        // The window's title is the command as the user may see it: no password in clear.
        auto console = std::make_unique<ProgramConsole>(std::string(shownCommandLine), std::move(*pty), box.h - 2, box.w - 2);
        ProgramWindow window{ProgramStdioSet{-1, -1, console->terminalName()}, nextWindow++};
        pending.emplace_back(window.handle, std::move(console));
        return window;
    }

    // Windows for the programs started since the last look.
    void adoptPrograms() {
        const auto& records = rt.startedPrograms();
        bool opened = false;
        for (; programsSeen < records.size(); ++programsSeen) {
            const ProgramRecord& r = records[programsSeen];
            auto it = std::find_if(pending.begin(), pending.end(), [&](const auto& p) { return r.window && p.first == r.window; });
            if (it == pending.end())
                continue;
            std::unique_ptr<ProgramConsole> console = std::move(it->second);
            pending.erase(it);
            if (r.result < 32)
                continue;   // it did not start; the starter says so
            console->attach(r.result, r.processId);
            consoles.push_back(std::move(console));
            opened = true;
        }
        pending.clear();
        if (opened) {
            // The program's window has the keyboard now: nothing stays held in the runtime.
            for (const InputEvent& e : keys.releaseAll())
                rt.postInput(e);
            rt.runUntilIdle();
            dirty = true;
        }
    }

    void watchPrograms() {
        const auto now = std::chrono::steady_clock::now();
        for (auto& c : consoles) {
            if (c->pump())
                dirty = true;
            if (c->ended())
                continue;
            if (c->killDue(now, kStopGrace)) {
                rt.launcher().signalGroup(c->handle(), SIGKILL);
                c->killed();
                dirty = true;
            }
            auto child = rt.launcher().child(c->handle());
            if (!child || !child->running) {
                c->pump();
                c->setEnded(child ? endedText(child->exitStatus, child->terminatingSignal) : "Ended");
                dirty = true;
            }
        }
    }

    // ---- input -----------------------------------------------------------------------------------

    void onKey(const KeyInput& k) {
        dirty = true;
        if (!consoles.empty()) {
            ProgramConsole& top = *consoles.back();
            if (top.ended()) {
                const bool closes = k.action == KeyAction::Press && !k.modifierKey &&
                                    (k.vk == VK_RETURN || k.vk == VK_ESCAPE) && !(k.mods & (kModCtrl | kModAlt));
                if (closes)
                    consoles.pop_back();
                return;
            }
            onProgramKey(top, k);
            return;
        }
        switch (dialogKeys.feed(k)) {
        case DialogKeys::Outcome::Swallow:
            return;
        case DialogKeys::Outcome::Ok:
            clickInActive(IDOK);
            return;
        case DialogKeys::Outcome::Cancel:
            clickInActive(IDCANCEL);
            return;
        case DialogKeys::Outcome::Pass:
            break;
        }
        for (const InputEvent& e : keys.translate(k))
            rt.postInput(e);
        rt.runUntilIdle();
        adoptPrograms();
    }

    // A key in a running program's window: to the program, but for the stop key and the answer
    // to its question.
    void onProgramKey(ProgramConsole& c, const KeyInput& k) {
        const bool press = k.action != KeyAction::Release && !k.modifierKey;
        if (c.stopping() == ProgramConsole::Stopping::Asking) {
            if (!press)
                return;
            if ((k.text == U'y' || k.text == U'Y') && !(k.mods & (kModCtrl | kModAlt)) &&
                rt.launcher().signalGroup(c.handle(), SIGTERM))
                c.terminated(std::chrono::steady_clock::now());
            else
                c.keepRunning();
            return;
        }
        if (k.vk == kStopKey && !(k.mods & kModsKnown)) {
            if (press)
                c.askToStop();
            return;
        }
        c.type(k);
    }

    void onMouse(const MouseInput& m) {
        if (!consoles.empty() || m.motion || !m.press)
            return;
        if (m.row < 0 || m.col < 0 || m.row >= view.height || m.col >= view.width)
            return;   // the status line, or outside
        const int x = m.col + view.x, y = m.row + view.y;
        HWND h = rt.windows().windowAt(x, y);
        if (!h)
            return;
        dirty = true;
        if (m.button == 64 || m.button == 65) {
            InputEvent e;
            e.kind = InputEvent::Kind::Wheel;
            e.target = h;
            e.lines = m.button == 64 ? -kWheelLines : kWheelLines;
            rt.postInput(std::move(e));
            rt.runUntilIdle();
            return;
        }
        if (m.button != 0)
            return;
        // A second press on the same cell soon after the first is a double click; a third starts over.
        const auto now = std::chrono::steady_clock::now();
        const bool twice = lastClick.col == m.col && lastClick.row == m.row && now - lastClick.at <= kDoubleClickTime;
        lastClick = twice ? LastClick{} : LastClick{m.col, m.row, now};
        const Rect r = rt.windows().screenRect(h);
        InputEvent e;
        e.kind = InputEvent::Kind::Click;
        e.target = h;
        e.twice = twice;
        e.col = x - r.x;
        e.row = y - r.y;
        rt.postInput(std::move(e));
        rt.runUntilIdle();
        adoptPrograms();
    }

    // The visible, enabled control with that id in the active dialog, or 0.
    HWND controlInActive(int id) const {
        const WindowManager& w = rt.windows();
        const Window* active = w.get(w.active());
        if (!active || !active->dialog)
            return 0;
        for (HWND c : active->children)
            if (const Window* cw = w.get(c); cw && cw->id == id && w.effectivelyVisible(c) && w.effectivelyEnabled(c))
                return c;
        return 0;
    }

    // As a mouse click on it would: the dialog's keyboard may be taken by a hook.
    void clickInActive(int id) {
        const HWND target = controlInActive(id);
        if (!target)
            return;
        InputEvent e;
        e.kind = InputEvent::Kind::Click;
        e.target = target;
        rt.postInput(std::move(e));
        rt.runUntilIdle();
        adoptPrograms();
    }

    void onReply(const TerminalReply& r) {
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
            for (const InputEvent& e : keys.releaseAll())
                rt.postInput(e);
            rt.runUntilIdle();
            break;
        case TerminalReply::Kind::FocusIn:
            break;
        }
    }

    void handle(std::vector<TerminalEvent> events) {
        for (const TerminalEvent& e : events) {
            if (const auto* k = std::get_if<KeyInput>(&e))
                onKey(*k);
            else if (const auto* m = std::get_if<MouseInput>(&e))
                onMouse(*m);
            else if (const auto* r = std::get_if<TerminalReply>(&e))
                onReply(*r);
        }
    }

    // ---- drawing ---------------------------------------------------------------------------------

    std::optional<Rect> focusRect() const {
        const WindowManager& w = rt.windows();
        if (HWND f = w.focus(); f && w.effectivelyVisible(f))
            return w.screenRect(f);
        if (HWND a = w.active(); a && w.effectivelyVisible(a))
            return w.screenRect(a);
        return std::nullopt;
    }

    void drawCanvas(const ScreenLooks& looks) {
        const Canvas canvas = cells::paintScreen(looks, rt.screenSize().first, rt.screenSize().second);
        CellOwners owners(canvas.width(), canvas.height());
        int layer = 0;
        for (const WindowLook& w : looks)
            owners.fill(w.cells.x, w.cells.y, w.cells.w, w.cells.h, layer++);
        view = placeView(width, height, canvas.width(), canvas.height(), focusRect(), view);
        ScreenCell desktop;
        desktop.look.palette = Palette::Desktop;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                const int cx = x + view.x, cy = y + view.y;
                if (cx < canvas.width() && cy < canvas.height())
                    screen.put(x, y, screenCellAt(canvas, cx, cy, owners));
                else
                    screen.put(x, y, desktop);
            }
        drawDialogKeysHint();
        if (view.clipped) {
            Look status;
            status.palette = Palette::Caption;
            status.reverse = !screen.colours();
            std::string text = clippedNotice(width, height, canvas.width(), canvas.height(), view);
            text.resize(static_cast<std::size_t>(width), ' ');
            screen.text(0, height - 1, text, width, status);
        }
    }

    // The driver's keys for OK and Cancel, in the bottom frame of the active dialog.
    void drawDialogKeysHint() {
        const WindowManager& w = rt.windows();
        const HWND active = w.active();
        const Window* aw = w.get(active);
        if (!aw || !aw->dialog || !aw->hasFrame() || !w.effectivelyVisible(active))
            return;
        const Rect r = w.screenRect(active);
        const std::string hint = dialogKeysHint(controlInActive(IDOK) != 0, controlInActive(IDCANCEL) != 0, r.w);
        const int x = r.x + 2 - view.x, y = r.y + r.h - 1 - view.y;
        if (hint.empty() || y < 0 || y >= view.height)
            return;
        Look look;
        look.palette = Palette::Caption;
        look.reverse = !screen.colours();
        for (std::size_t i = 0; i < hint.size(); ++i) {
            const int cx = x + static_cast<int>(i);
            if (cx < 0 || cx >= view.width)
                continue;
            ScreenCell cell;
            cell.ch = static_cast<unsigned char>(hint[i]);
            cell.look = look;
            screen.put(cx, y, cell);
        }
    }

    void drawConsole(const ProgramConsole& c, bool top) {
        const Rect box = consoleBox(width, height);
        Look frame;
        frame.palette = Palette::Caption;
        frame.bold = top;
        frame.reverse = !screen.colours();
        auto put = [&](int x, int y, Glyph g) {
            ScreenCell cell;
            cell.glyph = g;
            cell.look = frame;
            screen.put(x, y, cell);
        };
        for (int x = box.x + 1; x < box.x + box.w - 1; ++x) {
            put(x, box.y, Glyph::HLine);
            put(x, box.y + box.h - 1, Glyph::HLine);
        }
        for (int y = box.y + 1; y < box.y + box.h - 1; ++y) {
            put(box.x, y, Glyph::VLine);
            put(box.x + box.w - 1, y, Glyph::VLine);
        }
        put(box.x, box.y, Glyph::UpperLeft);
        put(box.x + box.w - 1, box.y, Glyph::UpperRight);
        put(box.x, box.y + box.h - 1, Glyph::LowerLeft);
        put(box.x + box.w - 1, box.y + box.h - 1, Glyph::LowerRight);
        const std::string title = " " + c.commandLine() + " ";
        screen.text(box.x + 2, box.y, title, box.w - 4, frame);
        const std::string foot = " " + consoleFoot(c) + " ";
        screen.text(box.x + 2, box.y + box.h - 1, foot, box.w - 4, frame);

        const VtScreen& vt = c.screen();
        Look text;
        text.palette = Palette::Program;
        for (int row = 0; row < std::min(vt.rows(), box.h - 2); ++row)
            for (int col = 0; col < std::min(vt.cols(), box.w - 2); ++col) {
                const VtScreen::Cell v = vt.cell(row, col);
                if (v.width == 0)
                    continue;
                ScreenCell cell;
                cell.ch = v.ch;
                cell.look = text;
                cell.look.bold = v.bold;
                cell.look.underline = v.underline;
                cell.look.reverse = v.reverse;
                screen.put(box.x + 1 + col, box.y + 1 + row, cell);
            }
    }

    // The cursor: in a running program's window where its terminal has it, else at the caret of
    // a focused edit field.
    void placeCursor(const ScreenLooks& looks) {
        screen.hideCursor();
        if (!consoles.empty()) {
            const ProgramConsole& c = *consoles.back();
            const Rect box = consoleBox(width, height);
            if (!c.ended() && c.screen().cursorVisible())
                screen.cursor(box.x + 1 + c.screen().cursorCol(), box.y + 1 + c.screen().cursorRow());
            return;
        }
        const ControlLook* focused = findLook(looks, rt.windows().focus());
        if (!focused)
            return;
        if (const auto at = cells::caretCell(*focused)) {
            const int x = at->x - view.x, y = at->y - view.y;
            if (x >= 0 && y >= 0 && x < view.width && y < view.height)
                screen.cursor(x, y);
        }
    }

    void redraw() {
        screen.clear();
        const ScreenLooks looks = rt.looks();
        drawCanvas(looks);
        for (std::size_t i = 0; i < consoles.size(); ++i)
            drawConsole(*consoles[i], i + 1 == consoles.size());
        placeCursor(looks);
        screen.show();
        dirty = false;
    }

    // ---- the loop ----------------------------------------------------------------------------------

    bool run() {
        if (!begin()) {
            end();
            return false;
        }
        rt.runUntilIdle();
        adoptPrograms();
        redraw();
        auto lastInput = std::chrono::steady_clock::now();
        while (rt.anyTaskAlive()) {
            std::vector<pollfd> fds = {{STDIN_FILENO, POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
            for (auto& c : consoles)
                fds.push_back({c->masterFd(), POLLIN, 0});
            if (const int changes = rt.changeDescriptor(); changes >= 0)
                fds.push_back({changes, POLLIN, 0});   // a shown directory changed on the disk
            const int timeout = decoder.pending() ? options.escapeDelayMs : kIdlePollMs;
            const int ready = ::poll(fds.data(), fds.size(), timeout);
            if (ready < 0 && errno != EINTR) {
                error = "poll on the terminal failed";
                break;
            }
            if (fds[1].revents & POLLIN)
                onResize();
            if (gStopSignal) {
                error = std::string("stopped by SIG") + (::sigabbrev_np(gStopSignal) ? ::sigabbrev_np(gStopSignal) : "?");
                break;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[4096];
                const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                    error = "the terminal went away";
                    break;
                }
                if (n > 0) {
                    decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
                    lastInput = std::chrono::steady_clock::now();
                }
            }
            for (auto events = decoder.take(); !events.empty(); events = decoder.take())
                handle(std::move(events));
            if (decoder.pending() &&
                std::chrono::steady_clock::now() - lastInput >= std::chrono::milliseconds(options.escapeDelayMs))
                handle(decoder.flush());
            rt.runUntilIdle();
            adoptPrograms();
            watchPrograms();
            if (rt.deliverChanges()) {
                rt.runUntilIdle();
                dirty = true;
            }
            if (dirty)
                redraw();
        }
        const bool ok = error.empty();
        end();
        return ok;
    }
};

TerminalDriver::TerminalDriver(TerminalOptions options) : options_(options) {}

TerminalDriver::~TerminalDriver() {
    if (impl_)
        impl_->end();
}

bool TerminalDriver::run(Runtime& runtime) {
    impl_ = std::make_unique<Impl>(runtime, options_);
    const bool ok = impl_->run();
    error_ = impl_->error;
    return ok;
}

std::optional<ProgramWindow> TerminalDriver::openProgramWindow(std::string_view shownCommandLine) {
    return impl_ ? impl_->openProgramWindow(shownCommandLine) : std::nullopt;
}

}  // namespace tz

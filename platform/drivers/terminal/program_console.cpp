#include "drivers/terminal/program_console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <vterm.h>

#include "dos/cp1252.h"

namespace tz::term {

namespace {

std::string utf8(char32_t c) {
    std::string out;
    dos::appendUtf8(out, c);
    return out;
}

std::optional<VTermKey> vtermKeyOf(WORD vk) {
    switch (vk) {
        case VK_RETURN:
            return VTERM_KEY_ENTER;
        case VK_TAB:
            return VTERM_KEY_TAB;
        case VK_BACK:
            return VTERM_KEY_BACKSPACE;
        case VK_ESCAPE:
            return VTERM_KEY_ESCAPE;
        case VK_UP:
            return VTERM_KEY_UP;
        case VK_DOWN:
            return VTERM_KEY_DOWN;
        case VK_LEFT:
            return VTERM_KEY_LEFT;
        case VK_RIGHT:
            return VTERM_KEY_RIGHT;
        case VK_INSERT:
            return VTERM_KEY_INS;
        case VK_DELETE:
            return VTERM_KEY_DEL;
        case VK_HOME:
            return VTERM_KEY_HOME;
        case VK_END:
            return VTERM_KEY_END;
        case VK_PRIOR:
            return VTERM_KEY_PAGEUP;
        case VK_NEXT:
            return VTERM_KEY_PAGEDOWN;
        case VK_MULTIPLY:
            return VTERM_KEY_KP_MULT;
        case VK_ADD:
            return VTERM_KEY_KP_PLUS;
        case VK_SEPARATOR:
            return VTERM_KEY_KP_COMMA;
        case VK_SUBTRACT:
            return VTERM_KEY_KP_MINUS;
        case VK_DECIMAL:
            return VTERM_KEY_KP_PERIOD;
        case VK_DIVIDE:
            return VTERM_KEY_KP_DIVIDE;
        default:
            break;
    }
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return static_cast<VTermKey>(VTERM_KEY_FUNCTION(vk - VK_F1 + 1));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<VTermKey>(VTERM_KEY_KP_0 + (vk - VK_NUMPAD0));
    return std::nullopt;
}

}  // namespace

// libvterm calls back into these.
struct VtCallbacks {
    // Called from inside the vterm_keyboard_ calls, possibly more than once for a key, so the
    // bytes are appended; encodeKey collects them afterwards.
    static void output(const char* bytes, std::size_t length, void* user) {
        static_cast<VtScreen*>(user)->keyBytes_.append(bytes, length);
    }
    static int termProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<VtScreen*>(user)->cursorVisible_ = value->boolean != 0;
        return 1;
    }
};

namespace {

// The slots go by position: the fourth is the property callback. Damage, scrolling and the rest
// stay null because cells are read on demand.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &VtCallbacks::termProp, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

// ---- Pty ---------------------------------------------------------------------------------------

std::optional<Pty> Pty::open(int rows, int cols, std::string* error) {
    // Reads errno, so it has to be called straight after the failing call, before anything else
    // can change it.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        return std::nullopt;
    };
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master)
        return fail("posix_openpt");
    // The slave side can't be opened until it has been granted and unlocked, so this comes before
    // the open below.
    if (::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        return fail("unlockpt");
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0)
        return fail("ptsname");
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process.
    UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave)
        return fail(name);
    ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
    Pty pty;
    pty.master_ = std::move(master);
    pty.slave_ = std::move(slave);
    pty.slaveName_ = name;
    pty.resize(rows, cols);
    return pty;
}

// Rows and columns are at least 1, so a window squeezed to 0 still gives the program a usable
// size. The kernel tells the foreground program of a change with SIGWINCH.
void Pty::resize(int rows, int cols) const {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(std::max(1, rows));
    ws.ws_col = static_cast<unsigned short>(std::max(1, cols));
    ::ioctl(master_.get(), TIOCSWINSZ, &ws);
}

// ---- VtScreen ----------------------------------------------------------------------------------

VtScreen::VtScreen(int rows, int cols) : rows_(std::max(1, rows)), cols_(std::max(1, cols)) {
    vt_ = vterm_new(rows_, cols_);
    if (!vt_)
        throw std::bad_alloc();
    vterm_set_utf8(vt_, 1);
    // libvterm keeps this pointer for its callbacks, so the object has to stay at the same address
    // for as long as vt_ lives.
    vterm_output_set_callback(vt_, &VtCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    // The hard reset puts the screen in its starting state and must come before any input. It
    // follows the callbacks so that the properties it sets reach termProp.
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    vterm_free(vt_);
}

void VtScreen::write(std::string_view bytes) {
    if (!bytes.empty())
        vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtScreen::resize(int rows, int cols) {
    rows_ = std::max(1, rows);
    cols_ = std::max(1, cols);
    vterm_set_size(vt_, rows_, cols_);
}

VtScreen::Cell VtScreen::cell(int row, int col) const {
    Cell out;
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return out;
    VTermScreenCell c{};
    if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c))
        return out;
    out.width = c.width;
    out.ch = c.chars[0] ? static_cast<char32_t>(c.chars[0]) : U' ';
    if (c.width == 0 && c.chars[0] == 0)
        out.width = 1;  // an empty cell
    // The cell after a wide character holds no character of its own.
    if (col > 0 && c.chars[0] == static_cast<uint32_t>(-1))
        out.width = 0;
    out.bold = c.attrs.bold;
    out.underline = c.attrs.underline != 0;
    out.reverse = c.attrs.reverse;
    return out;
}

std::string VtScreen::rowText(int row) const {
    std::string line;
    for (int col = 0; col < cols_; ++col) {
        Cell c = cell(row, col);
        if (c.width == 0)
            continue;
        line += utf8(c.ch);
    }
    // With nothing but spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // line is erased. "ab  " gives 1 + 1 = 2 and keeps "ab".
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

int VtScreen::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int VtScreen::cursorCol() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

std::string VtScreen::encodeKey(const KeyInput& key) {
    keyBytes_.clear();
    if (key.action == KeyAction::Release || key.modifierKey)
        return {};
    // The kMod bits have the same values as libvterm's (Shift 1, Alt 2, Ctrl 4), so a cast is
    // enough once other bits are masked off. Ctrl with the text 'c' comes out as byte 3.
    const auto mods = static_cast<VTermModifier>(key.mods & kModsKnown);
    if (auto vk = vtermKeyOf(key.vk)) {
        vterm_keyboard_key(vt_, *vk, mods);
    } else if (key.text) {
        // The character already carries Shift.
        vterm_keyboard_unichar(vt_, key.text, static_cast<VTermModifier>(mods & ~VTERM_MOD_SHIFT));
    }
    return std::exchange(keyBytes_, std::string());
}

// ---- ProgramConsole ----------------------------------------------------------------------------

ProgramConsole::ProgramConsole(std::string commandLine, Pty pty, int rows, int cols)
    : commandLine_(std::move(commandLine)), pty_(std::move(pty)), screen_(rows, cols) {}

void ProgramConsole::attach(unsigned handle, int processId) {
    handle_ = handle;
    processId_ = processId;
}

bool ProgramConsole::pump() {
    bool any = false;
    char buffer[4096];
    for (int rounds = 0; rounds < 64; ++rounds) {  // at most 256 KiB a call: the screen stays live
        const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
        if (n > 0) {
            screen_.write(std::string_view(buffer, static_cast<std::size_t>(n)));
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return any;
}

void ProgramConsole::type(const KeyInput& key) {
    if (ended_)
        return;
    const std::string bytes = screen_.encodeKey(key);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(pty_.master(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // the program reads nothing and its input is full: the key is lost, not the runtime
        }
    }
}

void ProgramConsole::setEnded(std::string how) {
    ended_ = true;
    endText_ = std::move(how);
    // With the program gone, killDue is false and endingText gives nothing.
    stopping_ = Stopping::No;
}

void ProgramConsole::askToStop() {
    if (!ended_ && stopping_ == Stopping::No)
        stopping_ = Stopping::Asking;
}

// Takes back only a question still open; once terminated has been called, the stop goes on.
void ProgramConsole::keepRunning() {
    if (stopping_ == Stopping::Asking)
        stopping_ = Stopping::No;
}

void ProgramConsole::terminated(std::chrono::steady_clock::time_point at) {
    stopping_ = Stopping::Terminated;
    terminatedAt_ = at;
}

// The steady clock keeps changes of the system time out of the wait. With a grace of 2000 ms it
// turns true at exactly 2000 ms, and killed ends it by leaving the Terminated state.
bool ProgramConsole::killDue(std::chrono::steady_clock::time_point now, std::chrono::milliseconds grace) const {
    return !ended_ && stopping_ == Stopping::Terminated && now - terminatedAt_ >= grace;
}

void ProgramConsole::killed() {
    stopping_ = Stopping::Killed;
    busy_ = Busy::No;
}

bool ProgramConsole::waitFor(Busy busy) {
    if (busy_ == busy)
        return false;
    busy_ = busy;
    return true;
}

void ProgramConsole::resize(int rows, int cols) {
    screen_.resize(rows, cols);
    pty_.resize(rows, cols);
}

std::optional<std::string> endingText(const ProgramConsole& c) {
    switch (c.stopping()) {
        case ProgramConsole::Stopping::Terminated: {
            const std::string limit = " (at most " + std::to_string(kPlacingLimit.count() / 1000) + " s)";
            switch (c.waitingFor()) {
                case ProgramConsole::Busy::Placing:
                    return "Ending - SIGTERM sent, SIGKILL once the files are placed" + limit;
                case ProgramConsole::Busy::TakingBack:
                    return "Ending - SIGTERM sent, SIGKILL once the files are taken back" + limit;
                case ProgramConsole::Busy::No:
                    break;
            }
            return "Ending - SIGTERM sent, SIGKILL after " + std::to_string(kStopGrace.count() / 1000) + " s";
        }
        case ProgramConsole::Stopping::Killed:
            return "Ending - SIGKILL sent";
        case ProgramConsole::Stopping::No:
        case ProgramConsole::Stopping::Asking:
            break;
    }
    return std::nullopt;
}

// A signal above 0 wins and the exit status is then ignored: 15 gives "Ended by signal 15
// (SIGTERM)". A number without a known name is shown alone.
std::string endedText(int exitStatus, int terminatingSignal) {
    if (terminatingSignal > 0) {
        const char* name = ::sigabbrev_np(terminatingSignal);
        return "Ended by signal " + std::to_string(terminatingSignal) + (name ? std::string(" (SIG") + name + ")" : "");
    }
    return "Exit status " + std::to_string(exitStatus);
}

}  // namespace tz::term

// The window of an outside program: a pty that is the program's standard input and output, and a
// libvterm screen that shows what the program writes to it. Keys typed into the window go to the
// program as its terminal would send them.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/terminal/input_decoder.h"
#include "kernel/unique_fd.h"

struct VTerm;
struct VTermScreen;

namespace tz::term {

// A pseudo-terminal pair, both ends closed on exec; the master does not block.
class Pty {
public:
    // Nothing, with the reason, when no pty can be had.
    static std::optional<Pty> open(int rows, int cols, std::string* error);

    int master() const { return master_.get(); }
    int slave() const { return slave_.get(); }
    // The slave's path, for a child to open as its controlling terminal.
    const std::string& slaveName() const { return slaveName_; }
    void resize(int rows, int cols) const;

private:
    UniqueFd master_;
    UniqueFd slave_;  // held open, so the master reads no hang-up between programs' opens
    std::string slaveName_;
};

// A terminal screen in memory.
class VtScreen {
public:
    VtScreen(int rows, int cols);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void write(std::string_view bytes);
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    struct Cell {
        char32_t ch = ' ';
        int width = 1;  // 2 for a wide character; the cell after it has width 0
        bool bold = false;
        bool underline = false;
        bool reverse = false;
    };
    Cell cell(int row, int col) const;
    // A row as UTF-8 without trailing blanks.
    std::string rowText(int row) const;
    int cursorRow() const;
    int cursorCol() const;
    bool cursorVisible() const { return cursorVisible_; }

    // The bytes a terminal sends for a key; empty for a release or a key it has no bytes for.
    std::string encodeKey(const KeyInput& key);

private:
    friend struct VtCallbacks;

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int rows_;
    int cols_;
    bool cursorVisible_ = true;
    std::string keyBytes_;
};

// One program's window: its pty, its screen, and how it stands.
class ProgramConsole {
public:
    ProgramConsole(std::string commandLine, Pty pty, int rows, int cols);

    const std::string& commandLine() const { return commandLine_; }
    const std::string& terminalName() const { return pty_.slaveName(); }
    int masterFd() const { return pty_.master(); }

    // The program has started: its launcher handle and process id.
    void attach(unsigned handle, int processId);
    unsigned handle() const { return handle_; }
    int processId() const { return processId_; }

    // Reads what the program wrote, without waiting; true when anything came.
    bool pump();
    // Types a key into the program (nothing once it has ended).
    void type(const KeyInput& key);

    // The program has ended: the text to show for it ("Exit status 3", "Ended by signal 9").
    void setEnded(std::string how);
    bool ended() const { return ended_; }
    const std::string& endText() const { return endText_; }

    // Ending a program that does not stop: the window asks first, then the program's group gets
    // SIGTERM, and SIGKILL once the grace period has passed.
    enum class Stopping { No, Asking, Terminated, Killed };
    Stopping stopping() const { return stopping_; }
    // A signal to end it has been sent.
    bool beingEnded() const { return stopping_ == Stopping::Terminated || stopping_ == Stopping::Killed; }
    void askToStop();
    void keepRunning();
    void terminated(std::chrono::steady_clock::time_point at);
    bool killDue(std::chrono::steady_clock::time_point now, std::chrono::milliseconds grace) const;
    void killed();
    // Past the grace, a program that says it places files or takes them back gets time for
    // that (up to kPlacingLimit after SIGTERM) before SIGKILL. True when what is shown changes.
    enum class Busy { No, Placing, TakingBack };
    bool waitFor(Busy busy);
    Busy waitingFor() const { return busy_; }

    void resize(int rows, int cols);
    VtScreen& screen() { return screen_; }
    const VtScreen& screen() const { return screen_; }

private:
    std::string commandLine_;
    Pty pty_;
    VtScreen screen_;
    unsigned handle_ = 0;
    int processId_ = 0;
    bool ended_ = false;
    std::string endText_;
    Stopping stopping_ = Stopping::No;
    Busy busy_ = Busy::No;
    std::chrono::steady_clock::time_point terminatedAt_;
};

// From SIGTERM to SIGKILL for a program that is being ended.
constexpr std::chrono::milliseconds kStopGrace{2000};
// The longest wait after SIGTERM for a program that places files or takes them back; one
// killed even so is taken back by the next run into its target.
constexpr std::chrono::milliseconds kPlacingLimit{60000};

// What to show for a program being ended: the signal sent ("Ending - SIGTERM sent, SIGKILL
// after 2 s", or once the files are placed or taken back); nothing when none was sent yet.
std::optional<std::string> endingText(const ProgramConsole& console);

// What to show for a program that ended: its exit status, or the signal that ended it.
std::string endedText(int exitStatus, int terminatingSignal);

}  // namespace tz::term

// The runtime: the one process that plays the old platform's shared address space. It loads
// modules, runs tasks, owns windows, the keyboard and the screen. Drivers feed it input and read
// what it shows; the thread that makes it is the driver task.
#pragma once

#include <cstdint>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/driver.h"
#include "runtime/input.h"
#include "runtime/modules.h"
#include "runtime/scheduler.h"
#include "tzmodule.h"
#include "tzwin.h"
#include "user/look.h"
#include "user/window.h"

namespace tz {

class GlobalHeap;
class FileService;
class ProcessLauncher;
class ChangeNotices;

struct RuntimeOptions {
    std::filesystem::path moduleDir;                             // empty: beside the program
    std::vector<std::pair<char, std::filesystem::path>> drives;  // C: is "/" unless given
    bool moveOnUnlock = false;                                   // the checking mode of global memory
    std::vector<std::filesystem::path> programPath;              // put in front of PATH for outside programs
    // Outside program files that read their command from TAZLE_COMMAND_LINE; their arguments are
    // the command as it is shown.
    std::vector<std::filesystem::path> trustedPrograms;
    // An outside program's command as it may be shown, its secrets hidden; unset: as it is.
    std::function<std::string(std::string_view)> shownCommandLine;
    int screenWidth = 80;
    int screenHeight = 32;
    // Tests: at most this many inotify watches for the panels' directories (0: as without inotify),
    // and changes told and directories polled at every look, with no interval between.
    std::optional<std::size_t> diskWatchLimit;
    bool changesAtOnce = false;
};

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    UINT type = 0;
    int result = 0;
};

struct ProgramRecord {
    std::string commandLine;
    std::filesystem::path workingDirectory;
    UINT result = 0;  // what WinExec returned
    int processId = 0;
    std::uint32_t window = 0;  // the driver's window that shows it (ProgramWindow::handle); 0: none
};

// A command line as WinExec reads it: the first blank-ended word names the program.
struct ProgramCommand {
    std::string program;  // empty: a blank line
    std::string rest;     // the program's command line
};
ProgramCommand splitProgramCommand(std::string_view commandLine);

class Runtime {
public:
    explicit Runtime(RuntimeOptions options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& instance();
    static Runtime* current();

    const RuntimeOptions& options() const { return options_; }
    // Where no drive covers the module directory a free letter is mapped to it; this says which.
    const std::string& notice() const { return notice_; }

    void registerBuiltinModule(const ModuleDescriptor& descriptor);

    // Runs with `driver` until its input has run out or the tasks have ended, then shuts down.
    // False: the driver's error() says why.
    bool run(Driver& driver);
    Driver& driver() { return *driver_; }

    // Input from a driver; it is retrieved by the task whose window it goes to.
    void postInput(InputEvent event);
    // Runs the tasks until every one waits for input that has not come.
    void runUntilIdle();
    // Waits until every outside program started so far has ended.
    void waitForPrograms();
    // Closes what is still open as Esc would, ends the tasks and stops.
    void shutdown();
    bool anyTaskAlive() const;
    // Whether a task is at work between its looks at its messages (PeekMessage): the driver
    // then looks at its input without waiting and draws after each round.
    bool taskAtWork() const { return tasksAtWork_ > 0; }

    // Runs `action` on the task that owns the window and returns its result.
    LRESULT runOnTaskOf(HWND hwnd, const std::function<LRESULT()>& action);

    // What every visible window shows, for a driver to draw.
    ScreenLooks looks() const { return publishLooks(windows_); }
    // A new screen size: a window with WS_MAXIMIZE covers it again and gets WM_SIZE, every
    // other top-level window moves back onto it as far as it fits.
    void setScreenSize(int width, int height);
    Rect fitOnScreen(Rect windowRect) const;
    std::pair<int, int> screenSize() const { return {options_.screenWidth, options_.screenHeight}; }

    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    const std::vector<ProgramRecord>& startedPrograms() const { return programs_; }
    // An outside program's command line as the user may see it (options().shownCommandLine).
    std::string shownCommandLine(std::string_view commandLine) const;
    ProcessLauncher& launcher() { return *launcher_; }

    // A window that shows directories gets `message` posted when one of them changes on the disk
    // and when an outside program ends; each call replaces its directories, message 0 forgets it.
    bool watchForChanges(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories);
    // For a driver's loop: readable when a directory has changed (-1: never), and the posting of
    // the notices due, true when any was posted (the tasks then have work).
    int changeDescriptor() const;
    bool deliverChanges();

    // ---- for the platform's own routines ------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ModuleLoader& modules() { return modules_; }
    WindowManager& windows() { return windows_; }
    const WindowManager& windows() const { return windows_; }
    KeyState& keys() { return keys_; }
    HookChain& hooks() { return hooks_; }
    GlobalHeap& heap() { return *heap_; }
    FileService& files() { return *files_; }
    dos::DriveTable& drives() { return *drives_; }
    Task& currentTask() { return scheduler_.current(); }

    UINT startModuleTask(Module* module, std::string commandLine, int show);
    UINT startProgram(std::string_view commandLine, int show);
    // Whether startProgram would start a task of a module of the system, not an outside program.
    bool startsModule(std::string_view commandLine) const;
    // Why the last start of a module failed, for a message to the user.
    const std::string& lastLoadError() const { return lastLoadError_; }

    LRESULT sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The next message for the running task; false at WM_QUIT or when the runtime stops.
    bool getMessage(MSG* msg);
    // The next message if one is there (taken when `remove`); with none, the driver gets one
    // round (input, drawing) before it says so.
    bool peekMessage(MSG* msg, bool remove);
    LRESULT dispatch(const MSG& msg);
    void processSentMessages(Task& task);

    HWND setFocus(HWND hwnd);
    void activate(HWND topLevel);
    // The focus into a top-level window that has become active: its dialog's last focused
    // control, or the window; nothing when the focus is already inside it.
    void restoreFocus(HWND topLevel);
    bool destroyWindow(HWND hwnd);
    std::size_t recordMessageBox(MessageBoxRecord record) {
        messageBoxes_.push_back(std::move(record));
        return messageBoxes_.size() - 1;
    }
    void setMessageBoxResult(std::size_t index, int result) { messageBoxes_.at(index).result = result; }

private:
    // Hands `sent` to the receiver's task and waits, handling what is sent to this task meanwhile,
    // until it is done or the receiver has ended.
    LRESULT sendAndWait(Task& receiver, SentMessage& sent);
    bool inputFor(const Task& task) const;
    HWND inputTarget(const InputEvent& event) const;
    bool retrieveInput(Task& task, MSG* msg);
    bool pumpDriver();
    void endTask(Task& task);

    RuntimeOptions options_;
    std::string notice_;
    Scheduler scheduler_;
    ModuleLoader modules_;
    WindowManager windows_;
    KeyState keys_;
    HookChain hooks_;
    std::deque<InputEvent> input_;
    std::unique_ptr<GlobalHeap> heap_;
    std::unique_ptr<FileService> files_;
    std::unique_ptr<dos::DriveTable> drives_;
    std::unique_ptr<ProcessLauncher> launcher_;
    std::unique_ptr<ChangeNotices> changes_;
    std::size_t endedModuleTasks_ = 0;  // a program module's end is told as an outside program's is
    std::vector<MessageBoxRecord> messageBoxes_;
    std::vector<ProgramRecord> programs_;
    NullDriver nullDriver_;
    Driver* driver_ = &nullDriver_;
    std::string lastLoadError_;
    bool shutDown_ = false;
    int tasksAtWork_ = 0;
    std::uint64_t driverRounds_ = 0;  // runUntilIdle calls: a task at work waits for the next
};

// Built-in window classes (platform/user).
void registerBuiltinControls(WindowManager& windows);

}  // namespace tz

// The runtime as a whole: its making and shutdown, the driver's run and the driver task's pump,
// and the notices of changes on the disk. Messages, input, focus, tasks, programs and the screen
// have files of their own beside this one.
#include "runtime/runtime.h"

#include <algorithm>
#include <stdexcept>

#include "dos/dos_path.h"
#include "kernel/files.h"
#include "kernel/global_heap.h"
#include "kernel/process_launcher.h"
#include "runtime/change_notices.h"

namespace tz {

namespace {

// Set by the constructor and cleared by the destructor; instance() throws while it is null,
// current() hands out the null.
Runtime* gRuntime = nullptr;

// Asks Linux for the path of the running program; when the link cannot be read the current
// directory stands in.
std::filesystem::path programDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path programFile() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("/tazle") : exe;
}

}  // namespace

Runtime& Runtime::instance() {
    if (!gRuntime)
        throw std::logic_error("no runtime is running");
    return *gRuntime;
}

Runtime* Runtime::current() {
    return gRuntime;
}

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      modules_(options_.moduleDir.empty() ? programDirectory() / "modules" : options_.moduleDir) {
    if (gRuntime)
        throw std::logic_error("one runtime per process");
    gRuntime = this;
    heap_ = std::make_unique<GlobalHeap>();
    heap_->setMoveOnUnlock(options_.moveOnUnlock);
    files_ = std::make_unique<FileService>();
    drives_ = std::make_unique<dos::DriveTable>();
    for (const auto& [letter, dir] : options_.drives) drives_->map(letter, dir);
    // The module directory is always reachable through the drive table.
    std::error_code ec;
    auto moduleDir = std::filesystem::weakly_canonical(modules_.moduleDir(), ec);
    if (!drives_->toDosPath(moduleDir)) {
        char letter = drives_->firstFreeLetter();
        if (letter) {
            drives_->map(letter, moduleDir);
            notice_ = std::string("drive ") + letter + ": is the module directory " + moduleDir.string();
        }
    }
    launcher_ = std::make_unique<ProcessLauncher>();
    DirectoryWatcher::Limits watchLimits;
    if (options_.diskWatchLimit) {
        watchLimits.inotify = *options_.diskWatchLimit > 0;
        watchLimits.maxWatches = *options_.diskWatchLimit;
    }
    ChangeNotices::Pace pace;
    if (options_.changesAtOnce)
        pace = {ChangeNotices::Clock::duration::zero(), ChangeNotices::Clock::duration::zero()};
    changes_ = std::make_unique<ChangeNotices>(watchLimits, pace);
    registerBuiltinControls(windows_);
    scheduler_.onTaskEnd = [this](Task& t) { endTask(t); };
    // The driver task starts on the first drive that is mapped, in its root.
    Task& driver = scheduler_.driver();
    driver.dos = dos::DosState{};
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (drives_->hostRoot(letter)) {
            driver.dos.currentDrive = letter - 'A';
            break;
        }
}

// A destructor must not throw, so whatever shutdown throws ends here. gRuntime is cleared before
// the members are destroyed, so current() is null while they go.
Runtime::~Runtime() {
    try {
        shutdown();
    } catch (...) {
    }
    launcher_.reset();
    gRuntime = nullptr;
}

void Runtime::registerBuiltinModule(const ModuleDescriptor& descriptor) {
    modules_.registerBuiltin(descriptor, programFile());
}

// The driver task never finishes and would make this true at all times, so it is left out.
bool Runtime::anyTaskAlive() const {
    auto live = const_cast<Scheduler&>(scheduler_).liveTasks();
    return std::any_of(live.begin(), live.end(), [](Task* t) { return !t->isDriver(); });
}

bool Runtime::run(Driver& driver) {
    // The driver is in use for its run and the shutdown after it; the null driver again after.
    struct InUse {
        // Restoring in a destructor also covers a throw from the driver's run or from shutdown, so
        // driver_ never keeps pointing to a driver that is gone.
        Driver*& slot;
        Driver* before;
        ~InUse() { slot = before; }
    } inUse{driver_, driver_};
    driver_ = &driver;
    const bool ok = driver.run(*this);
    shutdown();
    return ok;
}

// Does for the driver task what a message loop does for the others, but returns when nothing is
// left instead of waiting. The result tells runUntilIdle whether another round is needed.
bool Runtime::pumpDriver() {
    Task& driver = scheduler_.driver();
    // Looked at before the sent messages are processed, so that handling them counts as work.
    bool worked = !driver.inbox.empty();
    processSentMessages(driver);
    while (!driver.posted.empty() || inputFor(driver)) {
        MSG msg{};
        bool have = false;
        if (!driver.posted.empty()) {
            msg = driver.posted.front();
            driver.posted.pop_front();
            // WM_QUIT is taken off the queue and dropped: the driver task has no loop of its own
            // to end.
            have = msg.message != WM_QUIT;
        } else {
            have = retrieveInput(driver, &msg);
        }
        worked = true;
        if (!have)
            continue;
        HWND top = windows_.topLevelOf(msg.hwnd);
        // A message for a window inside a dialog is offered to the dialog first, and dispatched
        // only if the dialog did not use it.
        Window* tw = windows_.get(top);
        if (tw && tw->dialog && IsDialogMessage(top, &msg))
            continue;
        dispatch(msg);
        processSentMessages(driver);
    }
    return worked;
}

void Runtime::runUntilIdle() {
    ++driverRounds_;
    for (int round = 0;; ++round) {
        scheduler_.runUntilIdle();
        if (!pumpDriver())
            break;
    }
    scheduler_.joinFinished();
}

bool Runtime::watchForChanges(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories) {
    return changes_->subscribe(hwnd, message, directories);
}

int Runtime::changeDescriptor() const {
    return changes_->descriptor();
}

bool Runtime::deliverChanges() {
    bool posted = false;
    for (const ChangeNotices::Notice& n :
         changes_->due(launcher_->endedCount() + endedModuleTasks_, ChangeNotices::Clock::now())) {
        if (!windows_.get(n.hwnd)) {
            changes_->subscribe(n.hwnd, 0, {});  // the window is gone
            continue;
        }
        posted = postMessage(n.hwnd, n.message, 0, 0) || posted;
    }
    return posted;
}

void Runtime::waitForPrograms() {
    launcher_->waitAll();
    runUntilIdle();
}

void Runtime::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    input_.clear();
    runUntilIdle();
    // Close what is open as Esc would: the dialogs and message boxes, newest first.
    for (int rounds = 0; rounds < 64; ++rounds) {
        HWND open = 0;
        for (HWND h : windows_.topLevel()) {
            Window* w = windows_.get(h);
            if (w && w->dialog && w->visible && !w->dialog->ended)
                open = h;
        }
        if (!open)
            break;
        Window* w = windows_.get(open);
        if (w->dialog->modal) {
            HWND cancel = GetDlgItem(open, IDCANCEL);
            sendMessage(open, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
            if (windows_.get(open) && !windows_.get(open)->dialog->ended)
                EndDialog(open, IDCANCEL);
        } else {
            sendMessage(open, WM_CLOSE, 0, 0);
            if (windows_.get(open) && windows_.get(open)->visible)
                destroyWindow(open);
        }
        runUntilIdle();
    }
    // Then the programs' windows.
    for (HWND h : windows_.topLevel())
        if (Window* w = windows_.get(h); w && !w->task->isDriver())
            postMessage(h, WM_CLOSE, 0, 0);
    runUntilIdle();
    scheduler_.stop();
    for (int rounds = 0; rounds < 8 && anyTaskAlive(); ++rounds) runUntilIdle();
    for (HWND h : windows_.windowsOf(&scheduler_.driver()))
        if (Window* w = windows_.get(h); w && !w->isChild())
            destroyWindow(h);
    scheduler_.joinFinished();
}

}  // namespace tz

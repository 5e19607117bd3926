#include "runtime/runtime.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "dos/dos_path.h"
#include "kernel/files.h"
#include "kernel/global_heap.h"
#include "kernel/process_launcher.h"
#include "runtime/change_notices.h"

namespace tz {

namespace {

Runtime* gRuntime = nullptr;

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

Runtime* Runtime::current() { return gRuntime; }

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
    for (const auto& [letter, dir] : options_.drives)
        drives_->map(letter, dir);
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
    changes_ = std::make_unique<ChangeNotices>();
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

bool Runtime::anyTaskAlive() const {
    auto live = const_cast<Scheduler&>(scheduler_).liveTasks();
    return std::any_of(live.begin(), live.end(), [](Task* t) { return !t->isDriver(); });
}

// ---- tasks ---------------------------------------------------------------------------------------

UINT Runtime::startModuleTask(Module* module, std::string commandLine, int show) {
    HINSTANCE previous = 0;
    for (Task* t : scheduler_.liveTasks())
        if (t->module == module && t->instance)
            previous = t->instance;
    HINSTANCE instance = modules_.newInstance(module);
    dos::DosState inherited = currentTask().dos;
    auto line = std::make_shared<std::string>(std::move(commandLine));
    WinMainProc winMain = module->descriptor->winMain;
    Task& task = scheduler_.spawn(module->name, [=, this]() {
        Task& self = scheduler_.current();
        self.exitCode = winMain ? winMain(instance, previous, line->data(), show) : 0;
    });
    task.instance = instance;
    task.module = module;
    task.dos = inherited;
    return instance;
}

void Runtime::endTask(Task& task) {
    for (HWND h : windows_.windowsOf(&task))
        if (windows_.get(h) && !windows_.get(h)->isChild())
            destroyWindow(h);
    for (HWND h : windows_.windowsOf(&task))
        destroyWindow(h);
    for (SentMessage* sm : task.inbox)
        sm->done = true;
    task.inbox.clear();
    if (task.module) {
        windows_.unregisterClassesOf(task.instance);
        modules_.dropInstance(task.instance);
        modules_.release(task.module);
        task.module = nullptr;
    }
}

UINT Runtime::startProgram(std::string_view commandLine, int show) {
    std::string line(commandLine);
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos)
        return EXEC_FILE_NOT_FOUND;
    std::size_t end = line.find(' ', start);
    std::string name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string rest = end == std::string::npos ? std::string() : line.substr(end + 1);

    // A module of the system starts as a task; a name with a path still names the module's file.
    std::string base = name;
    if (auto slash = base.find_last_of("\\/:"); slash != std::string::npos)
        base = base.substr(slash + 1);
    if (modules_.namesModule(base)) {
        std::string error;
        Module* module = modules_.acquire(base, &error);
        if (!module) {
            lastLoadError_ = error;
            return EXEC_FILE_NOT_FOUND;
        }
        if (module->isLibrary()) {
            modules_.release(module);
            return EXEC_NOT_A_PROGRAM;
        }
        return startModuleTask(module, rest, show);
    }

    ProcessLauncher::Request request;
    request.commandLine = line;
    request.shownCommandLine = shownCommandLine(line);
    request.trustedPrograms = options_.trustedPrograms;
    request.drivesEnvironment = drives_->toEnvironment();
    auto dir = dos::resolve(*drives_, currentTask().dos, ".");
    request.workingDirectory = dir ? *dir : std::filesystem::path("/");
    request.searchPath = options_.programPath;
    request.resolveDosPath = [this](std::string_view dosPath) {
        return dos::resolve(*drives_, currentTask().dos, dosPath);
    };
    const auto window = driver_->openProgramWindow(request.shownCommandLine);
    if (window)
        request.stdio = ProcessLauncher::Stdio{window->stdio.input, window->stdio.output, window->stdio.terminal};
    auto started = launcher_->start(request);
    ProgramRecord record;
    record.commandLine = line;
    record.workingDirectory = request.workingDirectory;
    record.result = started.result;
    record.processId = started.processId;
    record.window = window ? window->handle : 0;
    programs_.push_back(record);
    (void)show;
    return started.result;
}

std::string Runtime::shownCommandLine(std::string_view commandLine) const {
    return options_.shownCommandLine ? options_.shownCommandLine(commandLine) : std::string(commandLine);
}

// ---- messages ------------------------------------------------------------------------------------

void Runtime::processSentMessages(Task& task) {
    while (!task.inbox.empty()) {
        SentMessage* sm = task.inbox.front();
        task.inbox.pop_front();
        if (sm->action) {
            sm->result = sm->action();
        } else if (Window* w = windows_.get(sm->hwnd)) {
            sm->result = w->proc(sm->hwnd, sm->message, sm->wParam, sm->lParam);
        }
        sm->done = true;
    }
}

LRESULT Runtime::sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = windows_.get(hwnd);
    if (!w || !w->proc)
        return 0;
    Task& self = currentTask();
    if (w->task == &self || !w->task)
        return w->proc(hwnd, message, wParam, lParam);
    SentMessage sm{hwnd, message, wParam, lParam, {}, 0, false};
    Task* target = w->task;
    target->inbox.push_back(&sm);
    while (!sm.done) {
        processSentMessages(self);
        if (sm.done)
            break;
        if (scheduler_.stopping() && target->finished())
            break;
        scheduler_.waitUntil([&] { return sm.done || !self.inbox.empty() || target->finished(); });
        if (target->finished())
            break;
    }
    if (!sm.done)
        std::erase(target->inbox, &sm);
    return sm.result;
}

LRESULT Runtime::runOnTaskOf(HWND hwnd, const std::function<LRESULT()>& action) {
    Window* w = windows_.get(hwnd);
    Task& self = currentTask();
    if (!w || !w->task || w->task == &self)
        return action();
    SentMessage sm{hwnd, 0, 0, 0, action, 0, false};
    Task* target = w->task;
    target->inbox.push_back(&sm);
    while (!sm.done && !target->finished()) {
        processSentMessages(self);
        if (sm.done)
            break;
        scheduler_.waitUntil([&] { return sm.done || !self.inbox.empty() || target->finished(); });
    }
    if (!sm.done)
        std::erase(target->inbox, &sm);
    return sm.result;
}

bool Runtime::postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Task* task = &currentTask();
    if (hwnd) {
        Window* w = windows_.get(hwnd);
        if (!w)
            return false;
        task = w->task ? w->task : task;
    }
    task->posted.push_back(MSG{hwnd, message, wParam, lParam, 0});
    return true;
}

HWND Runtime::inputTarget(const InputEvent& event) const {
    if (event.kind != InputEvent::Kind::Key)
        return windows_.get(event.target) ? event.target : 0;
    if (windows_.focus())
        return windows_.focus();
    return windows_.active();
}

bool Runtime::inputFor(const Task& task) const {
    if (input_.empty())
        return false;
    HWND target = inputTarget(input_.front());
    const Window* w = windows_.get(target);
    if (!w)
        return task.isDriver();
    return w->task == &task || (!w->task && task.isDriver());
}

bool Runtime::retrieveInput(Task& task, MSG* msg) {
    InputEvent event = std::move(input_.front());
    input_.pop_front();
    HWND target = inputTarget(event);
    switch (event.kind) {
    case InputEvent::Kind::Key: {
        const bool wasDown = keys_.isDown(event.vk);
        keys_.apply(event.vk, event.down);
        const bool alt = keys_.isDown(VK_MENU);
        DWORD data = 1u;
        if (alt)
            data |= KF_ALTDOWN_BIT;
        if (wasDown)
            data |= KF_PREVDOWN_BIT;
        if (!event.down)
            data |= KF_RELEASE_BIT;
        if (hooks_.run(HC_ACTION, event.vk, static_cast<LPARAM>(data)))
            return false;   // swallowed: no hook after it and no window sees the key
        if (!target)
            return false;
        const bool sys = alt && !keys_.isDown(VK_CONTROL);
        msg->hwnd = target;
        msg->wParam = event.vk;
        msg->lParam = static_cast<LPARAM>(data);
        msg->time = 0;
        if (event.down) {
            msg->message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
            char c = event.ch ? event.ch : characterOfKey(event.vk, keys_.isDown(VK_SHIFT), keys_.isDown(VK_CONTROL));
            if (c)
                task.posted.push_front(MSG{target, sys ? WM_SYSCHAR : WM_CHAR,
                                           static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam, 0});
        } else {
            msg->message = sys ? WM_SYSKEYUP : WM_KEYUP;
        }
        return true;
    }
    case InputEvent::Kind::Click: {
        if (!target || !windows_.effectivelyEnabled(target) || !windows_.effectivelyVisible(target))
            return false;
        HWND top = windows_.topLevelOf(target);
        if (top != windows_.active())
            activate(top);
        *msg = MSG{target, event.twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(event.col), static_cast<WORD>(event.row)), 0};
        return true;
    }
    case InputEvent::Kind::Wheel: {
        if (!target || !windows_.effectivelyEnabled(target) || !windows_.effectivelyVisible(target))
            return false;
        const WPARAM way = event.lines < 0 ? SB_LINEUP : SB_LINEDOWN;
        for (int n = 0; n < std::abs(event.lines) && windows_.get(target); ++n)
            sendMessage(target, WM_VSCROLL, way, 0);
        return false;
    }
    case InputEvent::Kind::Focus:
        if (target && windows_.effectivelyEnabled(target))
            setFocus(target);
        return false;
    case InputEvent::Kind::ReplaceText:
        if (target && windows_.effectivelyEnabled(target)) {
            setFocus(target);
            sendMessage(target, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
            sendMessage(target, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(event.text.c_str()));
        }
        return false;
    }
    return false;
}

bool Runtime::getMessage(MSG* msg) {
    Task& task = currentTask();
    for (;;) {
        processSentMessages(task);
        if (!task.posted.empty()) {
            *msg = task.posted.front();
            task.posted.pop_front();
            if (msg->message == WM_QUIT)
                return false;
            return true;
        }
        if (task.quitPosted) {
            task.quitPosted = false;
            *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(task.exitCode), 0, 0};
            return false;
        }
        if (scheduler_.stopping()) {
            *msg = MSG{0, WM_QUIT, 0, 0, 0};
            return false;
        }
        if (inputFor(task)) {
            if (retrieveInput(task, msg))
                return true;
            continue;
        }
        scheduler_.waitUntil([&] {
            return !task.inbox.empty() || !task.posted.empty() || task.quitPosted || inputFor(task);
        });
    }
}

LRESULT Runtime::dispatch(const MSG& msg) {
    Window* w = windows_.get(msg.hwnd);
    if (!w || !w->proc)
        return 0;
    return sendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool Runtime::run(Driver& driver) {
    // The driver is in use for its run and the shutdown after it; the null driver again after.
    struct InUse {
        Driver*& slot;
        Driver* before;
        ~InUse() { slot = before; }
    } inUse{driver_, driver_};
    driver_ = &driver;
    const bool ok = driver.run(*this);
    shutdown();
    return ok;
}

void Runtime::postInput(InputEvent event) { input_.push_back(std::move(event)); }

bool Runtime::pumpDriver() {
    Task& driver = scheduler_.driver();
    bool worked = !driver.inbox.empty();
    processSentMessages(driver);
    while (!driver.posted.empty() || inputFor(driver)) {
        MSG msg{};
        bool have = false;
        if (!driver.posted.empty()) {
            msg = driver.posted.front();
            driver.posted.pop_front();
            have = msg.message != WM_QUIT;
        } else {
            have = retrieveInput(driver, &msg);
        }
        worked = true;
        if (!have)
            continue;
        HWND top = windows_.topLevelOf(msg.hwnd);
        Window* tw = windows_.get(top);
        if (tw && tw->dialog && IsDialogMessage(top, &msg))
            continue;
        dispatch(msg);
        processSentMessages(driver);
    }
    return worked;
}

void Runtime::runUntilIdle() {
    for (int round = 0;; ++round) {
        scheduler_.runUntilIdle();
        if (!pumpDriver())
            break;
    }
    scheduler_.joinFinished();
}

void Runtime::watchForChanges(HWND hwnd, UINT message, const std::vector<std::filesystem::path>& directories) {
    changes_->subscribe(hwnd, message, directories);
}

int Runtime::changeDescriptor() const { return changes_->descriptor(); }

bool Runtime::deliverChanges() {
    bool posted = false;
    for (const ChangeNotices::Notice& n : changes_->due(launcher_->endedCount(), ChangeNotices::Clock::now())) {
        if (!windows_.get(n.hwnd)) {
            changes_->subscribe(n.hwnd, 0, {});   // the window is gone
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
    for (int rounds = 0; rounds < 8 && anyTaskAlive(); ++rounds)
        runUntilIdle();
    for (HWND h : windows_.windowsOf(&scheduler_.driver()))
        if (Window* w = windows_.get(h); w && !w->isChild())
            destroyWindow(h);
    scheduler_.joinFinished();
}

// ---- focus and windows ---------------------------------------------------------------------------

void Runtime::activate(HWND topLevel) {
    if (windows_.active() == topLevel)
        return;
    windows_.setActiveHandle(topLevel);
}

HWND Runtime::setFocus(HWND hwnd) {
    HWND old = windows_.focus();
    if (hwnd == old)
        return old;
    if (hwnd && !windows_.get(hwnd))
        return 0;
    windows_.setFocusHandle(hwnd);
    if (hwnd) {
        HWND top = windows_.topLevelOf(hwnd);
        activate(top);
        if (Window* tw = windows_.get(top); tw && tw->dialog && top != hwnd)
            tw->dialog->lastFocus = hwnd;
    }
    if (old && windows_.get(old))
        sendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && windows_.focus() == hwnd)
        sendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

bool Runtime::destroyWindow(HWND hwnd) {
    Window* w = windows_.get(hwnd);
    if (!w || w->destroying)
        return false;
    w->destroying = true;
    const bool wasActive = windows_.active() == hwnd || windows_.isDescendant(hwnd, windows_.active());
    const bool hadFocus = windows_.focus() && windows_.isDescendant(hwnd, windows_.focus());
    w->visible = false;
    // Windows it owns go first, as on the old platform.
    for (HWND owned : windows_.topLevel())
        if (Window* o = windows_.get(owned); o && o->owner == hwnd)
            destroyWindow(owned);
    if (hadFocus)
        windows_.setFocusHandle(0);
    sendMessage(hwnd, WM_DESTROY, 0, 0);
    if (Window* again = windows_.get(hwnd)) {
        std::vector<HWND> children = again->children;
        for (HWND c : children)
            destroyWindow(c);
    }
    windows_.forget(hwnd);
    if (wasActive) {
        HWND next = windows_.topmostVisible(0);
        windows_.setActiveHandle(next);
        if (Window* nw = windows_.get(next)) {
            HWND f = nw->dialog && windows_.get(nw->dialog->lastFocus) ? nw->dialog->lastFocus : next;
            if (nw->task && windows_.effectivelyEnabled(f))
                setFocus(f);
        }
    }
    return true;
}

void Runtime::setScreenSize(int width, int height) {
    const int w = std::max(20, width), h = std::max(5, height);
    if (w == options_.screenWidth && h == options_.screenHeight)
        return;
    options_.screenWidth = w;
    options_.screenHeight = h;
    for (HWND top : windows_.topLevel()) {
        Window* win = windows_.get(top);
        if (!win || win->isChild())
            continue;
        if (!(win->style & WS_MAXIMIZE)) {
            win->rect = fitOnScreen(win->rect);
            continue;
        }
        win->rect = Rect{0, 0, w, h};
        win->units.reset();   // its template's size no longer holds
        const Rect client = windows_.clientRect(top);
        sendMessage(top, WM_SIZE, SIZE_MAXIMIZED,
                    MAKELPARAM(static_cast<WORD>(client.w), static_cast<WORD>(client.h)));
    }
}

Rect Runtime::fitOnScreen(Rect r) const {
    // Moved up and left as far as it runs off; one larger than the screen starts at its top left.
    r.x = std::max(0, std::min(r.x, options_.screenWidth - r.w));
    r.y = std::max(0, std::min(r.y, options_.screenHeight - r.h));
    return r;
}

}  // namespace tz

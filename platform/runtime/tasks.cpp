// Tasks of program modules: their start, and what goes when one ends.
#include "runtime/runtime.h"

namespace tz {

// Starts a program's WinMain as a scheduler task and takes down what the task holds when it ends.
// A spawned task first runs at its starter's next wait, so the instance, module and DOS state
// assigned after the spawn are in place before WinMain is entered.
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
    for (HWND h : windows_.windowsOf(&task)) destroyWindow(h);
    for (SentMessage* sm : task.inbox) sm->done = true;
    task.inbox.clear();
    if (task.module) {
        windows_.unregisterClassesOf(task.instance);
        modules_.dropInstance(task.instance);
        modules_.release(task.module);
        task.module = nullptr;
        ++endedModuleTasks_;
    }
}

}  // namespace tz

// The graphical driver's windows of outside programs: one SDL window for each, showing the
// program's terminal screen and, once it has ended, its exit status.
#include "drivers/graphical/gui_impl.h"

#include <signal.h>

#include <algorithm>
#include <chrono>

#include "drivers/graphical/console_view.h"
#include "kernel/process_launcher.h"

namespace tz {

using namespace tz::gui;

namespace {

constexpr int kProgramRows = 24;
constexpr int kProgramColumns = 80;

}  // namespace

std::optional<ProgramWindow> GuiDriver::Impl::openProgramWindow(std::string_view shownCommandLine) {
    if (!sdl.running())
        return std::nullopt;
    return starts.open(shownCommandLine, kProgramRows, kProgramColumns);
}

void GuiDriver::Impl::adoptPrograms() {
    for (auto& console : starts.adopt(rt.startedPrograms())) openProgramView(std::move(console));
}

void GuiDriver::Impl::openProgramView(std::unique_ptr<term::ProgramConsole> console) {
    auto view = std::make_unique<ProgramView>();
    view->number = ++programsOpened;
    const ConsoleGeometry g = consoleGeometry(console->screen().rows(), console->screen().cols(), *fixed);
    const int offset = 24 * (view->number % 8);
    if (!view->sdl.open(console->commandLine(), 40 + offset, 40 + offset, g.width, g.height, &error))
        return;
    view->sdl.dragHeight = g.captionHeight;
    view->texts = std::make_unique<TextCache>(view->sdl.renderer, *fixed);
    view->console = std::move(console);
    // The program's window has the keyboard now: nothing stays held in the runtime.
    for (const InputEvent& e : keys.releaseAll()) rt.postInput(e);
    // It stands in front of the window it was started from and takes the keyboard at its frame.
    if (SDL_Window* owner = topWindowOf(rt.windows().active()))
        SDL_SetWindowModalFor(view->sdl.window, owner);
    view->order = ++windowsOpened;
    programs.push_back(std::move(view));
    dirty = true;
}

void GuiDriver::Impl::watchPrograms() {
    for (auto& view : programs)
        if (term::followProgram(*view->console, rt.launcher()))
            dirty = true;
}

ProgramView* GuiDriver::Impl::programOfWindow(Uint32 id) {
    for (auto& p : programs)
        if (p->sdl.id() == id)
            return p.get();
    return nullptr;
}

void GuiDriver::Impl::closeProgram(ProgramView* view) {
    term::ProgramConsole& c = *view->console;
    if (!c.ended()) {
        // Closing a running program's window ends the program, SIGTERM first and SIGKILL after
        // the grace (later while a stand-in places or takes back files); the window stays to say so.
        if (!c.beingEnded() && rt.launcher().signalGroup(c.handle(), SIGTERM)) {
            c.terminated(std::chrono::steady_clock::now());
            dirty = true;
        }
        return;
    }
    const int number = view->number;
    programs.erase(std::find_if(programs.begin(), programs.end(), [&](const auto& p) { return p.get() == view; }));
    removeSnapshot("program-" + std::to_string(number));
    dirty = true;
    keyboardGiven = {};  // the runtime's active window takes the keyboard back
}

std::string GuiDriver::Impl::programText(const ProgramView& p) const {
    const term::ProgramConsole& c = *p.console;
    int x = 0, y = 0;
    SDL_GetWindowPosition(p.sdl.window, &x, &y);
    std::string out = "program " + c.commandLine() + "\nat " + std::to_string(x) + " " + std::to_string(y) + " size " +
                      std::to_string(p.sdl.width) + " " + std::to_string(p.sdl.height) +
                      (SDL_GetKeyboardFocus() == p.sdl.window ? " keyboard" : "") + "\nfoot " + consoleFootText(c) +
                      "\n";
    for (int row = 0; row < c.screen().rows(); ++row) out += c.screen().rowText(row) + "\n";
    return out;
}

}  // namespace tz

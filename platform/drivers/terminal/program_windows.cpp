// The terminal driver's windows of outside programs: a pty for each, opened when the runtime
// starts a program, known again by its handle, shown over the dialogs while it is open.
#include "drivers/terminal/terminal_impl.h"

#include <algorithm>

#include "kernel/process_launcher.h"

namespace tz {

namespace {

// The key of a program's window that ends a program which does not stop by itself: one that
// programs seldom want, asked about before anything is sent.
constexpr WORD kStopKey = VK_F1 + 11;  // F12

// The keys of a program's window as it stands, for its frame.
std::string consoleFoot(const ProgramConsole& c) {
    const std::string grace = std::to_string(kStopGrace.count() / 1000) + " s";
    if (c.ended())
        return c.endText() + " - Enter or Esc closes this window";
    if (c.stopping() == ProgramConsole::Stopping::Asking)
        return "End the program? y: SIGTERM, SIGKILL after " + grace + "; any other key: no";
    if (auto ending = endingText(c))
        return *ending;
    return "Running - the keys go to the program; Ctrl+C interrupts it, F12 ends it";
}

}  // namespace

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

std::optional<ProgramWindow> TerminalDriver::Impl::openProgramWindow(std::string_view shownCommandLine) {
    if (!modesOn)
        return std::nullopt;  // the terminal is not ours (any more)
    const Rect box = consoleBox(width, height);
    return starts.open(shownCommandLine, box.h - 2, box.w - 2);
}

void TerminalDriver::Impl::adoptPrograms() {
    auto opened = starts.adopt(rt.startedPrograms());
    if (opened.empty())
        return;
    for (auto& console : opened) consoles.push_back(std::move(console));
    // The program's window has the keyboard now: nothing stays held in the runtime.
    for (const InputEvent& e : keys.releaseAll()) rt.postInput(e);
    rt.runUntilIdle();
    dirty = true;
}

void TerminalDriver::Impl::watchPrograms() {
    for (auto& c : consoles)
        if (followProgram(*c, rt.launcher()))
            dirty = true;
}

void TerminalDriver::Impl::onProgramKey(ProgramConsole& c, const KeyInput& k) {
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

void TerminalDriver::Impl::drawConsole(const ProgramConsole& c, bool top) {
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

}  // namespace tz

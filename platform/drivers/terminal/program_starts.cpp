#include "drivers/terminal/program_starts.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "kernel/process_launcher.h"

namespace tz::term {

std::optional<ProgramWindow> ProgramStarts::open(std::string_view shownCommandLine, int rows, int cols) {
    std::string why;
    auto pty = Pty::open(rows, cols, &why);
    if (!pty)
        return std::nullopt;
    // The window's title is the command as the user may see it: no password in clear.
    auto console = std::make_unique<ProgramConsole>(std::string(shownCommandLine), std::move(*pty), rows, cols);
    ProgramWindow window{ProgramStdioSet{-1, -1, console->terminalName()}, next_++};
    pending_.emplace_back(window.handle, std::move(console));
    return window;
}

std::vector<std::unique_ptr<ProgramConsole>> ProgramStarts::adopt(const std::vector<ProgramRecord>& records) {
    std::vector<std::unique_ptr<ProgramConsole>> opened;
    for (; seen_ < records.size(); ++seen_) {
        const ProgramRecord& r = records[seen_];
        auto it = std::find_if(pending_.begin(), pending_.end(),
                               [&](const auto& p) { return r.window && p.first == r.window; });
        if (it == pending_.end())
            continue;
        std::unique_ptr<ProgramConsole> console = std::move(it->second);
        pending_.erase(it);
        if (r.result < 32)
            continue;  // it did not start; the starter says so
        console->attach(r.result, r.processId);
        opened.push_back(std::move(console));
    }
    pending_.clear();
    return opened;
}

bool followProgram(ProgramConsole& c, ProcessLauncher& launcher) {
    bool changed = c.pump();
    if (c.ended())
        return changed;
    const auto now = std::chrono::steady_clock::now();
    if (c.killDue(now, kStopGrace)) {
        // A program that places files or takes them back is let finish that, up to the limit.
        ProgramConsole::Busy busy = ProgramConsole::Busy::No;
        switch (launcher.stage(c.handle())) {
            case ProcessLauncher::Stage::Placing:
                busy = ProgramConsole::Busy::Placing;
                break;
            case ProcessLauncher::Stage::TakingBack:
                busy = ProgramConsole::Busy::TakingBack;
                break;
            case ProcessLauncher::Stage::Working:
                break;
        }
        if (busy != ProgramConsole::Busy::No && !c.killDue(now, kPlacingLimit)) {
            changed = c.waitFor(busy) || changed;
        } else {
            launcher.signalGroup(c.handle(), SIGKILL);
            c.killed();
            changed = true;
        }
    }
    auto child = launcher.child(c.handle());
    if (!child || !child->running) {
        c.pump();
        c.setEnded(child ? endedText(child->exitStatus, child->terminatingSignal) : "Ended");
        changed = true;
    }
    return changed;
}

}  // namespace tz::term

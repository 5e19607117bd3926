// The terminal driver's loop: waits on the terminal, the wake pipe, the programs' ptys and the
// disk, and hands each to its part until the runtime's tasks have ended.
#include "drivers/terminal/terminal_impl.h"

#include <poll.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

namespace tz {

namespace {

constexpr int kIdlePollMs = 100;  // program output and program ends show within this

}  // namespace

bool TerminalDriver::Impl::run() {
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
        for (auto& c : consoles) fds.push_back({c->masterFd(), POLLIN, 0});
        if (const int changes = rt.changeDescriptor(); changes >= 0)
            fds.push_back({changes, POLLIN, 0});  // a shown directory changed on the disk
        const int timeout = decoder.pending() ? options.escapeDelayMs : rt.taskAtWork() ? 0 : kIdlePollMs;
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            error = "poll on the terminal failed";
            break;
        }
        if (fds[1].revents & POLLIN)
            onResize();
        if (const int stop = pendingStopSignal()) {
            error = std::string("stopped by SIG") + (::sigabbrev_np(stop) ? ::sigabbrev_np(stop) : "?");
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
        for (auto events = decoder.take(); !events.empty(); events = decoder.take()) handle(std::move(events));
        if (decoder.pending() &&
            std::chrono::steady_clock::now() - lastInput >= std::chrono::milliseconds(options.escapeDelayMs))
            handle(decoder.flush());
        rt.runUntilIdle();
        if (rt.taskAtWork())
            dirty = true;  // its progress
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

TerminalDriver::TerminalDriver(TerminalOptions options) : options_(options) {}

// Reached after run has called end itself, so end must bear being called again.
TerminalDriver::~TerminalDriver() {
    if (impl_)
        impl_->end();
}

bool TerminalDriver::run(Runtime& runtime) {
    // Set before the loop starts, because openProgramWindow needs it when the runtime starts a
    // program during the run.
    impl_ = std::make_unique<Impl>(runtime, options_);
    const bool ok = impl_->run();
    error_ = impl_->error;
    return ok;
}

std::optional<ProgramWindow> TerminalDriver::openProgramWindow(std::string_view shownCommandLine) {
    return impl_ ? impl_->openProgramWindow(shownCommandLine) : std::nullopt;
}

}  // namespace tz

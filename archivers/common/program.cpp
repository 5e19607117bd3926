#include "common/program.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "common/stop_signals.h"
#include "common/terminal_text.h"

namespace tz::arc {

void say(const std::string& line) {
    std::fputs(escapeControls(line).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void SaidLines::add(const std::string& line) {
    constexpr std::size_t kPiece = 64 * 1024;
    pending_ += escapeControls(line);
    pending_ += '\n';
    if (pending_.size() >= kPiece)
        flush();
}

void SaidLines::flush() {
    if (pending_.empty())
        return;
    std::fwrite(pending_.data(), 1, pending_.size(), stdout);
    std::fflush(stdout);
    pending_.clear();
}

Progress::Progress(std::uint64_t total, const std::function<std::string()>& label)
    : shown_(showsFor(total)), total_(total) {
    if (shown_)
        label_ = escapeControls(label());
}

bool Progress::showsFor(std::uint64_t total) {
    return total > kLeast && ::isatty(STDOUT_FILENO) == 1;
}

Progress::~Progress() {
    if (width_ == 0)
        return;
    // Blanks over the line, the cursor back at its start: the next line is written over it.
    std::string blank = "\r";
    blank.append(width_, ' ');
    blank += '\r';
    std::fputs(blank.c_str(), stdout);
    std::fflush(stdout);
}

void Progress::update(std::uint64_t done) {
    if (!shown_ || done > total_)
        return;
    const auto percent = static_cast<unsigned>(done * 100 / total_);
    const auto now = std::chrono::steady_clock::now();
    if ((percent == percent_ && width_ > 0) || now < next_)
        return;
    next_ = now + std::chrono::milliseconds(100);
    print(percent);
}

namespace {

// The characters of UTF-8 text, as many columns as a terminal gives most of them.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

void Progress::print(unsigned percent) {
    percent_ = percent;
    // Our own carriage return: the label, a name among it, was escaped.
    const std::string line = label_ + "  " + std::to_string(percent) + "%";
    std::string out = "\r" + line;
    const std::size_t width = characters(line);
    if (width < width_)
        out.append(width_ - width, ' ');
    width_ = std::max(width_, width);
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

void warn(const char* program, const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: warning: %s\n", program, escapeControls(line).c_str());
    std::fflush(stderr);
}

int runProgram(const char* program, PasswordSwitch passwords, int argc, char** argv,
               const std::function<ExitStatus(const Command&)>& body) {
    catchStopSignals();
    const Command command = takeCommand(argc, argv, passwords);
    auto fail = [&](ExitStatus status, const std::string& message) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program, escapeControls(message).c_str());
        std::fprintf(stderr, "%s: exit status %d (%s)\n", program, static_cast<int>(status), describe(status));
        std::fflush(stderr);
        if (const int sig = stopSignal())
            endBySignal(sig);  // the failure may be what the signal caused
        return static_cast<int>(status);
    };
    try {
        const ExitStatus status = body(command);
        // A stop signal that came after the last look at it still ends the program.
        throwIfStopped();
        if (status != ExitStatus::Ok)
            say(std::string(program) + ": exit status " + std::to_string(static_cast<int>(status)) + " (" +
                describe(status) + ")");
        return static_cast<int>(status);
    } catch (const Stopped& s) {
        // The work directory went with the unwinding that brought us here.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: stopped by signal %d (%s)\n", program, s.signal, ::strsignal(s.signal));
        endBySignal(s.signal);
    } catch (const Failure& f) {
        return fail(f.status(), f.what());
    } catch (const std::system_error& e) {
        return fail(statusForErrno(e.code().value()), e.what());
    } catch (const std::bad_alloc&) {
        return fail(ExitStatus::FileError, "out of memory");
    } catch (const std::exception& e) {
        return fail(ExitStatus::ToolFailed, e.what());
    }
}

}  // namespace tz::arc

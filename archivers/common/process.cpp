#include "common/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/exit_status.h"
#include "common/stop_signals.h"

extern char** environ;

namespace tz::arc {
namespace {

constexpr int kExecFailed = 127;
// How long a helper asked to end may take before it is killed.
constexpr std::chrono::seconds kEndGrace{2};
// Variables through which zip and unzip take options: the helpers get none from the user.
constexpr const char* kDroppedVariables[] = {"ZIPOPT",     "ZIP",    "UNZIP", "UNZIPOPT", "ZIPINFO",
                                             "ZIPINFOOPT", "LC_ALL", "LANG",  "LANGUAGE"};

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

void makePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw Failure(ExitStatus::ToolFailed, std::string("cannot make a pipe: ") + std::strerror(errno));
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
}

// A terminal that only carries lines: no signals, no line editing, no flow control, so that
// every byte of a password arrives as it is.
void openPasswordTerminal(Fd& master, std::string& slaveName) {
    master.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0 || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
        throw Failure(ExitStatus::ToolFailed, std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
    const char* name = ::ptsname(master.get());
    if (name == nullptr)
        throw Failure(ExitStatus::ToolFailed, "cannot name the pseudo-terminal");
    slaveName = name;
    Fd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios t{};
    if (slave.get() < 0 || ::tcgetattr(slave.get(), &t) != 0)
        throw Failure(ExitStatus::ToolFailed, "cannot set up the pseudo-terminal");
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | IEXTEN);
    t.c_lflag |= ICANON | ECHO;
    for (cc_t* c : {&t.c_cc[VERASE], &t.c_cc[VKILL], &t.c_cc[VWERASE], &t.c_cc[VREPRINT], &t.c_cc[VLNEXT],
                    &t.c_cc[VEOF], &t.c_cc[VINTR], &t.c_cc[VQUIT], &t.c_cc[VSUSP]})
        *c = _POSIX_VDISABLE;
    ::tcsetattr(slave.get(), TCSANOW, &t);
}

bool endsWithPrompt(const std::string& text) {
    // zip: "Enter password: ", "Verify password: "; unzip: "... password: ", "...reenter: "
    std::string tail = text.substr(text.size() > 40 ? text.size() - 40 : 0);
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail.ends_with("password: ") || tail.ends_with("reenter: ");
}

std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const char* d : kDroppedVariables) dropped = dropped || name == d;
        if (!dropped)
            env.push_back(entry);
    }
    env.push_back("LC_ALL=C.UTF-8");  // messages in English, names in UTF-8
    return env;
}

// A started helper, ended with its process group unless it was waited for: a helper left
// behind by an error or a stop signal must not outlive us.
class Helper {
public:
    explicit Helper(pid_t pid) : pid_(pid) {}
    ~Helper() {
        if (pid_ > 0)
            end();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    // Asks the helper's group to end, kills it after a grace period, and takes whatever the
    // helper started with it.
    void end() {
        ::kill(-pid_, SIGTERM);
        ::kill(pid_, SIGTERM);  // the group is not there yet when the child has not reached setsid
        const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
        bool killed = false;
        for (;;) {
            siginfo_t info{};
            const int r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            if (r < 0 && errno != EINTR)
                break;
            if (r == 0 && info.si_pid == pid_)
                break;
            if (!killed && std::chrono::steady_clock::now() >= deadline) {
                ::kill(-pid_, SIGKILL);
                ::kill(pid_, SIGKILL);
                killed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Not yet reaped, the helper still holds its group's id: nothing else can have taken it.
        ::kill(-pid_, SIGKILL);
        wait();
    }

private:
    pid_t pid_;
};

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    throwIfStopped();
    Fd inRead, inWrite, outRead, outWrite, errRead, errWrite, master, report, reportWrite;
    makePipe(inRead, inWrite);
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    makePipe(report, reportWrite);  // carries errno when exec fails
    std::string slaveName;
    if (options.password)
        openPasswordTerminal(master, slaveName);

    std::vector<std::string> env = childEnvironment();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);

    ::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw Failure(ExitStatus::ToolFailed, std::string("cannot start ") + argv[0] + ": " + std::strerror(errno));
    if (pid == 0) {
        ::setsid();
        if (!slaveName.empty()) {
            const int tty = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
            if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0)
                ::_exit(kExecFailed);
        }
        ::dup2(inRead.get(), 0);
        ::dup2(outWrite.get(), 1);
        ::dup2(errWrite.get(), 2);
        ::signal(SIGPIPE, SIG_DFL);
        restoreSignalMaskInChild();
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            const int err = -errno;  // negative: the directory, not the program
            [[maybe_unused]] ssize_t ignored = ::write(reportWrite.get(), &err, sizeof err);
            ::_exit(kExecFailed);
        }
        ::execvpe(argp[0], argp.data(), envp.data());
        const int err = errno;
        [[maybe_unused]] ssize_t ignored = ::write(reportWrite.get(), &err, sizeof err);
        ::_exit(kExecFailed);
    }
    Helper helper(pid);
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    reportWrite.reset();

    ProcessResult result;
    int execError = 0;
    if (::read(report.get(), &execError, sizeof execError) == static_cast<ssize_t>(sizeof execError)) {
        result.notFound = true;
        result.noDirectory = execError < 0;
        result.startError = execError < 0 ? -execError : execError;
    }

    std::size_t written = 0;
    if (options.input.empty())
        inWrite.reset();
    else
        ::fcntl(inWrite.get(), F_SETFL, O_NONBLOCK);  // a full pipe must not stop us reading
    std::string partial[2];                           // unfinished line of stdout, of stderr
    std::string errSincePrompt;
    bool promptPending = false;
    bool outOpen = true, errOpen = true;
    bool masterOpen = master.get() >= 0;

    char buf[4096];
    auto nextTick = std::chrono::steady_clock::now();
    auto takeLines = [&](int which, const char* data, std::size_t n) {
        partial[which].append(data, n);
        std::size_t nl;
        while ((nl = partial[which].find('\n')) != std::string::npos) {
            std::string line = partial[which].substr(0, nl);
            partial[which].erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (options.onLine)
                options.onLine(line);
            result.lines.push_back(std::move(line));
        }
    };

    while (outOpen || errOpen) {
        pollfd fds[5] = {{outOpen ? outRead.get() : -1, POLLIN, 0},
                         {errOpen ? errRead.get() : -1, POLLIN, 0},
                         {inWrite.get(), POLLOUT, 0},
                         {masterOpen ? master.get() : -1, POLLIN, 0},
                         {stopSignalFd(), POLLIN, 0}};
        constexpr int kTick = 100;  // ms
        const int ready = ::poll(fds, 5, promptPending ? 10 : options.onTick ? kTick : -1);
        if (ready < 0 && errno != EINTR)
            break;
        if ((fds[4].revents & POLLIN) && stopSignal() != 0) {
            helper.end();
            throwIfStopped();
        }
        if (masterOpen && (fds[3].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Whatever the helper writes to its terminal is not ours to show; keep it flowing.
            if (::read(master.get(), buf, sizeof buf) <= 0)
                masterOpen = false;
        }
        if (inWrite.get() >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(inWrite.get(), options.input.data() + written, options.input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
                inWrite.reset();
        }
        for (int which = 0; which < 2; ++which) {
            if (!(fds[which].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(which == 0 ? outRead.get() : errRead.get(), buf, sizeof buf);
            if (n <= 0) {
                (which == 0 ? outOpen : errOpen) = false;
                continue;
            }
            takeLines(which, buf, static_cast<std::size_t>(n));
            if (which == 1 && options.password) {
                errSincePrompt.append(buf, static_cast<std::size_t>(n));
                if (endsWithPrompt(errSincePrompt))
                    promptPending = true;
            }
        }
        if (options.onTick) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextTick) {
                nextTick = now + std::chrono::milliseconds(kTick);
                options.onTick();
            }
        }
        if (promptPending) {
            // The helper prints its prompt, then turns echo off, then reads: answer only then,
            // as a line typed earlier would be thrown away with the echo change.
            termios t{};
            if (::tcgetattr(master.get(), &t) == 0 && !(t.c_lflag & ECHO)) {
                promptPending = false;
                errSincePrompt.clear();
                if (result.passwordAnswers >= options.maxPasswordAnswers) {
                    result.tooManyPrompts = true;
                    ::kill(pid, SIGKILL);
                } else {
                    ++result.passwordAnswers;
                    const std::string answer = *options.password + "\n";
                    [[maybe_unused]] ssize_t ignored = ::write(master.get(), answer.data(), answer.size());
                }
            }
        }
    }
    for (int which = 0; which < 2; ++which)
        if (!partial[which].empty())
            takeLines(which, "\n", 1);
    inWrite.reset();

    const int status = helper.wait();
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::vector<std::string>> argumentBatches(const std::vector<std::string>& items, std::size_t budget) {
    std::vector<std::vector<std::string>> batches;
    std::size_t used = 0;
    for (const auto& item : items) {
        const std::size_t cost = item.size() + 1 + sizeof(char*);
        if (batches.empty() || used + cost > budget) {
            batches.emplace_back();
            used = 0;
        }
        batches.back().push_back(item);
        used += cost;
    }
    return batches;
}

std::size_t argumentBudget() {
    constexpr std::size_t kLeast = 16 << 10;
    constexpr std::size_t kMost = 1 << 20;  // fewer runs, but each run rewrites the archive
    constexpr std::size_t kLinuxLeast = 128 << 10;
    const long max = ::sysconf(_SC_ARG_MAX);
    const std::size_t limit = max > 0 ? static_cast<std::size_t>(max) : kLinuxLeast;
    std::size_t environment = 0;
    for (char** e = environ; e && *e; ++e) environment += std::strlen(*e) + 1 + sizeof(char*);
    const std::size_t half = limit / 2;
    return std::clamp(half > environment ? half - environment : 0, kLeast, kMost);
}

}  // namespace tz::arc

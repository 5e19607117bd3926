#include "common/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tz::arc {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_fd = -1;
int g_stageFd = -1;
int g_signal = 0;
sigset_t g_startMask;
bool g_maskSaved = false;

}  // namespace

void catchStopSignals() {
    if (g_fd >= 0)
        return;
    openStageChannel();
    sigset_t caught;
    sigemptyset(&caught);
    for (const int sig : kStopSignals) {
        struct sigaction current {};
        // A signal ignored at the start (nohup) stays ignored: blocking it would queue it.
        if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&caught, sig);
    }
    if (::sigprocmask(SIG_BLOCK, &caught, &g_startMask) != 0)
        return;
    g_maskSaved = true;
    g_fd = ::signalfd(-1, &caught, SFD_NONBLOCK | SFD_CLOEXEC);
    if (g_fd < 0) {
        // Without the descriptor the signals keep their default action.
        ::sigprocmask(SIG_SETMASK, &g_startMask, nullptr);
        g_maskSaved = false;
    }
}

int stopSignalFd() {
    return g_fd;
}

int stopSignal() {
    if (g_signal == 0 && g_fd >= 0) {
        signalfd_siginfo info{};
        if (::read(g_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            g_signal = static_cast<int>(info.ssi_signo);
    }
    return g_signal;
}

void throwIfStopped() {
    if (const int sig = stopSignal())
        throw Stopped{sig};
}

void throwIfStoppedLately() {
    // The coarse clock costs no call into the kernel.
    constexpr long kGapNs = 1000000;
    static timespec last{};
    timespec now{};
    if (g_signal == 0 && ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0 &&
        (now.tv_sec - last.tv_sec) * 1000000000L + (now.tv_nsec - last.tv_nsec) < kGapNs)
        return;
    last = now;
    throwIfStopped();
}

void restoreSignalMaskInChild() {
    if (g_maskSaved)
        ::sigprocmask(SIG_SETMASK, &g_startMask, nullptr);
}

void endBySignal(int signal) {
    std::fflush(nullptr);
    ::signal(signal, SIG_DFL);
    ::raise(signal);  // pending while blocked, delivered when unblocked
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signal);  // not reached for a signal whose default action ends the program
}

void openStageChannel() {
    const char* value = std::getenv(kStageVariable);
    if (value == nullptr || g_stageFd >= 0)
        return;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(value, &end, 10);
    const bool named = errno == 0 && end != value && *end == '\0' && fd > 2 && fd < INT_MAX;
    ::unsetenv(kStageVariable);
    struct stat st {};
    if (!named || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    g_stageFd = static_cast<int>(fd);
}

void tellStage(Stage stage) {
    if (g_stageFd < 0)
        return;
    const char byte = static_cast<char>(stage);
    // A runtime that reads nothing never holds the program up, nor one gone ends it.
    ssize_t n = 0;
    do {
        n = ::send(g_stageFd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN) {
        ::close(g_stageFd);
        g_stageFd = -1;
    }
}

}  // namespace tz::arc

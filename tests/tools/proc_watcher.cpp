// tazle-proc-watcher: stands for another local user who watches this user's programs. It spins
// over /proc and, for every process that appears after it started, writes each command line and
// environment the process shows that differs from what it showed before, one a line:
//   cmd <pid> <parent pid> <argv, words joined by blanks>
//   env <pid> <parent pid> <environment, entries joined by blanks>
// (escaped as in recorder_log.h). It writes "ready" once it watches, and ends at the end of its
// standard input. A process is read again and again for a while after it appeared, so that what
// it shows between its start and its first steps is seen too.
#include "recorder_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kYoung = std::chrono::seconds(2);  // how long a new process is read again
constexpr int kPassesBetweenInputChecks = 64;

void writeAll(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(1, text.data() + done, text.size() - done);
        if (n <= 0)
            std::_Exit(1);
        done += static_cast<std::size_t>(n);
    }
}

// The whole of /proc/PID/NAME, NULs as blanks; empty when it cannot be read.
std::string readProcFile(int dirFd, const std::string& pid, const char* name) {
    const std::string path = pid + "/" + name;
    const int fd = ::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

// The parent's process id from /proc/PID/stat ("pid (name) state ppid ..."); "?" when it is gone.
std::string parentOf(int dirFd, const std::string& pid) {
    const std::string stat = readProcFile(dirFd, pid, "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size())
        return "?";
    const std::size_t start = close + 4;
    return stat.substr(start, stat.find(' ', start) - start);
}

bool inputEnded() {
    pollfd in{0, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLIN | POLLHUP)) != 0;
}

struct Seen {
    Clock::time_point first;
    std::string parent;
    std::string command;
    std::string environment;
};

}  // namespace

int main() {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return 1;
    const int procFd = ::dirfd(proc);
    const std::string self = std::to_string(::getpid());

    std::unordered_set<std::string> before;  // there when the watch began: not watched
    std::unordered_map<std::string, Seen> watched;
    for (dirent* e; (e = ::readdir(proc)) != nullptr;) before.insert(e->d_name);
    writeAll("ready\n");

    for (int pass = 1;; ++pass) {
        if (pass % kPassesBetweenInputChecks == 0 && inputEnded())
            break;
        ::rewinddir(proc);
        const auto now = Clock::now();
        std::unordered_set<std::string> listed;
        for (dirent* e; (e = ::readdir(proc)) != nullptr;) {
            const std::string pid = e->d_name;
            if (pid.empty() || pid[0] < '0' || pid[0] > '9' || pid == self)
                continue;
            listed.insert(pid);
            if (before.count(pid) != 0)
                continue;
            auto [it, fresh] = watched.try_emplace(pid, Seen{now, {}, {}, {}});
            if (fresh)
                it->second.parent = parentOf(procFd, pid);
            if (!fresh && now - it->second.first > kYoung)
                continue;
            const std::string who = pid + " " + it->second.parent + " ";
            const std::string command = readProcFile(procFd, pid, "cmdline");
            if (!command.empty() && command != it->second.command) {
                it->second.command = command;
                writeAll("cmd " + who + tz::test::recorderEscape(command) + "\n");
            }
            const std::string environment = readProcFile(procFd, pid, "environ");
            if (!environment.empty() && environment != it->second.environment) {
                it->second.environment = environment;
                writeAll("env " + who + tz::test::recorderEscape(environment) + "\n");
            }
        }
        // A process that has gone may give its number to a new one, which is new to the watch.
        std::erase_if(before, [&listed](const std::string& pid) { return listed.count(pid) == 0; });
        std::erase_if(watched, [&listed](const auto& entry) { return listed.count(entry.first) == 0; });
    }
    ::closedir(proc);
    return 0;
}

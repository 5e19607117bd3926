#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace tz::test {

namespace {

using namespace std::chrono_literals;

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        bool replaced = false;
        // The comparison includes the "=", so an extra "PATH=/x" replaces "PATH=/bin" but not
        // "PATHS=1".
        for (const auto& x : extra)
            if (eq != std::string::npos && x.compare(0, eq + 1, entry, 0, eq + 1) == 0)
                replaced = true;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

// Returns 0 when the program can't be started. argv must not be empty, as its first entry names
// the program.
pid_t spawnProgram(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                   const posix_spawn_file_actions_t* actions) {
    std::vector<std::string> env = environmentWith(extraEnv);
    auto args = pointers(argv);
    auto envp = pointers(env);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0)
        return 0;
    return pid;
}

std::optional<std::filesystem::path> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0)
            return std::filesystem::path(dir) / name;
    return std::nullopt;
}

ProgramResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    ProgramResult r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const pid_t pid = spawnProgram(argv, extraEnv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid == 0) {
        ::close(fds[0]);
        return r;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

pid_t startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                   const std::filesystem::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the opening of 1, since it makes 2 a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = spawnProgram(argv, extraEnv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Checks at least once, even with no patience. An empty result leaves the child unreaped, so the
// caller can wait again or stop it.
std::optional<int> waitProgram(pid_t pid, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    do {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < until);
    return std::nullopt;
}

int stopProgram(pid_t pid, std::chrono::milliseconds grace) {
    // 0 is what a failed start returns, and kill with 0 would signal the caller's whole process
    // group.
    if (pid <= 0)
        return -1;
    ::kill(pid, SIGTERM);
    // A child that ends within the grace period is reaped here, so the kill and the blocking wait
    // below are skipped.
    if (auto status = waitProgram(pid, grace))
        return *status;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tz::test

#include "kernel/process_launcher.h"

#include "dos/alias_pins.h"
#include "kernel/child_session.h"
#include "kernel/handover.h"
#include "kernel/program_search.h"
#include "kernel/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

extern char** environ;

namespace tz {

namespace fs = std::filesystem;

namespace {

constexpr UINT kFirstHandle = 32;
constexpr UINT kLastHandle = 0xFFFF;
using handover::kCommandLineVariable;
using handover::kDrivesVariable;
using handover::kStageFd;
using handover::kStageVariable;

// The '=' must follow the name at once, so PATH does not match an entry PATHEXT=x. A missing
// variable and an empty one both give an empty string.
std::string valueOf(const std::vector<std::string>& environment, std::string_view name) {
    for (const auto& entry : environment) {
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
            return entry.substr(name.size() + 1);
        }
    }
    return {};
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
    return env;
}

// A private file (only its user may read it) that holds `text`; empty when none could be made.
fs::path privateFileWith(const std::string& text) {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec)
        dir = "/tmp";
    std::string name = (dir / "tazle-aliases-XXXXXX").string();
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd)
        return {};
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::unlink(name.c_str());
            return {};
        }
        done += static_cast<std::size_t>(n);
    }
    return name;
}

// A copy of `fd` above the three standard descriptors, closed on exec; so that dup2 onto 0..2 in
// the child always makes a fresh descriptor.
UniqueFd copyAboveStdio(int fd) {
    return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

}  // namespace

struct ProcessLauncher::Record {
    Child info;
    fs::path aliasesFile;  // removed once the child has ended
    std::thread reader;
    std::thread reaper;
    UniqueFd stage;  // what a trusted program tells, read without waiting
    Stage lastStage = Stage::Working;
    bool finished() const { return !info.running && info.outputComplete; }
};

ProcessLauncher::ProcessLauncher() = default;

ProcessLauncher::ProcessLauncher(std::vector<std::string> environment) : fixedEnvironment_(std::move(environment)) {}

ProcessLauncher::~ProcessLauncher() {
    waitAll();
}

// Only the blank separates words, and a run of blanks counts as one; quotes and tabs are ordinary
// characters here.
std::vector<std::string> ProcessLauncher::splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        words.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

UINT ProcessLauncher::resultForErrno(int error) {
    switch (error) {
        case ENOENT:
        case ELOOP:
        case ENAMETOOLONG:
            return EXEC_FILE_NOT_FOUND;
        case ENOTDIR:
            return EXEC_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return EXEC_ACCESS_DENIED;
        case ENOMEM:
        case EAGAIN:
        case E2BIG:
        case EMFILE:
        case ENFILE:
            return EXEC_OUT_OF_MEMORY;
        case ENOEXEC:
        case ELIBBAD:
            return EXEC_NOT_A_PROGRAM;
        default:
            return EXEC_FILE_NOT_FOUND;
    }
}

std::vector<std::string> ProcessLauncher::environmentFor(const Request& request, const std::string& aliases) const {
    std::vector<std::string> env = fixedEnvironment_ ? *fixedEnvironment_ : currentEnvironment();
    std::erase_if(env, [](const std::string& entry) {
        auto is = [&entry](std::string_view name) {
            return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
        };
        return is(kDrivesVariable) || is(kCommandLineVariable) || is(dos::kAliasesVariable) ||
               is(dos::kAliasesFileVariable) || is(kStageVariable);
    });
    env.push_back(std::string(kDrivesVariable) + "=" + request.drivesEnvironment);
    env.push_back(std::string(kCommandLineVariable) + "=" + request.commandLine);
    if (!aliases.empty())
        env.push_back(aliases);
    return env;
}

std::vector<fs::path> ProcessLauncher::searchDirectories(const Request& request) const {
    std::vector<fs::path> dirs = request.searchPath;
    for (auto& dir : pathDirectories(valueOf(fixedEnvironment_ ? *fixedEnvironment_ : currentEnvironment(), "PATH")))
        dirs.push_back(std::move(dir));
    return dirs;
}

UINT ProcessLauncher::nextHandle() {
    UINT candidate = lastHandle_;
    for (UINT tries = kFirstHandle; tries <= kLastHandle && tries != 0; ++tries) {
        candidate =
            (candidate < kFirstHandle || candidate >= kLastHandle) ? kFirstHandle : static_cast<UINT>(candidate + 1);
        auto it = records_.find(candidate);
        if (it != records_.end()) {
            if (!it->second->finished())
                continue;
            joinThreads(*it->second);  // the oldest finished record gives its handle back
            records_.erase(it);
        }
        lastHandle_ = candidate;
        return candidate;
    }
    return 0;
}

void ProcessLauncher::joinThreads(Record& record) {
    if (record.reader.joinable())
        record.reader.join();
    if (record.reaper.joinable())
        record.reaper.join();
}

ProcessLauncher::Started ProcessLauncher::start(const Request& request) try {
    std::vector<std::string> words = splitCommandLine(request.commandLine);
    if (words.empty())
        return {EXEC_FILE_NOT_FOUND, 0};

    struct stat wd {};
    if (request.workingDirectory.empty() || ::stat(request.workingDirectory.c_str(), &wd) != 0 ||
        !S_ISDIR(wd.st_mode)) {
        return {EXEC_PATH_NOT_FOUND, 0};
    }

    const std::string& name = words.front();
    ProgramLookup lookup;
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) {
        auto host = request.resolveDosPath ? request.resolveDosPath(name) : std::nullopt;
        lookup = host ? checkProgramFile(*host) : ProgramLookup{{}, EXEC_PATH_NOT_FOUND};
    } else if (name.find('/') != std::string::npos) {
        const fs::path p(name);
        lookup = checkProgramFile(p.is_absolute() ? p : fs::absolute(request.workingDirectory / p));
    } else {
        lookup = searchProgram(name, searchDirectories(request));
    }
    if (lookup.error != 0)
        return {lookup.error, 0};

    // Standard descriptors for the child.
    const bool onTerminal = request.stdio && !request.stdio->terminal.empty();
    UniqueFd outputRead;
    UniqueFd outputWrite;
    UniqueFd input;
    if (onTerminal) {
        // The child opens the terminal itself; nothing of ours is read.
    } else if (request.stdio && request.stdio->output >= 0) {
        outputWrite = copyAboveStdio(request.stdio->output);
        if (!outputWrite)
            return {resultForErrno(errno), 0};
    } else {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {EXEC_OUT_OF_MEMORY, 0};
        UniqueFd r(fds[0]);
        UniqueFd w(fds[1]);
        outputRead = copyAboveStdio(r.get());
        outputWrite = copyAboveStdio(w.get());
        if (!outputRead || !outputWrite)
            return {EXEC_OUT_OF_MEMORY, 0};
        ::fcntl(outputRead.get(), F_SETFL, ::fcntl(outputRead.get(), F_GETFL) | O_NONBLOCK);
    }
    if (!onTerminal && request.stdio && request.stdio->input >= 0) {
        input = copyAboveStdio(request.stdio->input);
        if (!input)
            return {resultForErrno(errno), 0};
    }

    // A trusted program tells its stage on a socket of its own; one it cannot have starts without.
    const bool trusted = isOneOf(lookup.program, request.trustedPrograms);
    UniqueFd stageRead;
    UniqueFd stageWrite;
    if (trusted) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
            UniqueFd ours(pair[0]);
            UniqueFd theirs(pair[1]);
            stageWrite = UniqueFd(::fcntl(theirs.get(), F_DUPFD_CLOEXEC, kStageFd + 1));
            if (stageWrite) {
                ::shutdown(ours.get(), SHUT_WR);
                ::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK);
                stageRead = std::move(ours);
            }
        }
    }

    ChildSession session;
    if (onTerminal)
        session.useTerminal(request.stdio->terminal);
    else
        session.useDescriptors(input ? input.get() : -1, outputWrite.get());
    session.workIn(request.workingDirectory);
    if (stageWrite)
        session.pass(stageWrite.get(), kStageFd);
    session.finish();
    int rc = session.error();
    if (rc != 0)
        return {resultForErrno(rc), 0};

    std::string aliases;  // the environment's entry
    fs::path aliasesFile;
    if (trusted && request.aliasPins) {
        const std::string text = request.aliasPins();
        if (!text.empty() && text.size() <= dos::kMaxAliasesInEnvironment) {
            aliases = std::string(dos::kAliasesVariable) + "=" + text;
        } else if (!text.empty()) {
            aliasesFile = privateFileWith(text);
            if (!aliasesFile.empty())
                aliases = std::string(dos::kAliasesFileVariable) + "=" + aliasesFile.string();
        }
    }
    // Gone with the child, or at once when it does not start.
    struct FileGone {
        fs::path* file;
        ~FileGone() {
            if (file && !file->empty())
                ::unlink(file->c_str());
        }
    } aliasesGone{&aliasesFile};
    std::vector<std::string> env = environmentFor(request, aliases);
    if (stageWrite)
        env.push_back(std::string(kStageVariable) + "=" + std::to_string(kStageFd));
    std::vector<std::string> argv = words;
    if (trusted) {
        auto shown = splitCommandLine(request.shownCommandLine);
        if (!shown.empty())
            argv = std::move(shown);
    }
    std::vector<char*> argvPointers;
    for (auto& w : argv) argvPointers.push_back(w.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (auto& e : env) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    auto record = std::make_unique<Record>();
    record->info.commandLine = request.commandLine;
    record->info.argv = argv;
    record->info.program = lookup.program;
    record->info.workingDirectory = request.workingDirectory;

    std::unique_lock lock(mutex_);
    const UINT handle = nextHandle();
    if (handle == 0)
        return {EXEC_OUT_OF_MEMORY, 0};
    pid_t pid = 0;
    rc = ::posix_spawn(&pid, lookup.program.c_str(), session.actions(), session.attributes(), argvPointers.data(),
                       envPointers.data());
    if (rc != 0)
        return {resultForErrno(rc), 0};
    outputWrite.reset();
    input.reset();
    stageWrite.reset();
    record->stage = std::move(stageRead);

    record->info.handle = handle;
    record->info.processId = static_cast<int>(pid);
    record->aliasesFile = std::move(aliasesFile);
    aliasesFile.clear();
    Record& r = *record;
    records_.emplace(handle, std::move(record));
    if (!watch(r, outputRead.release())) {
        // No thread to be had: the child is reaped here and now.
        lock.unlock();
        reap(r, -1);
    }
    return {handle, static_cast<int>(pid)};
} catch (const std::bad_alloc&) {
    return {EXEC_OUT_OF_MEMORY, 0};
}

bool ProcessLauncher::watch(Record& record, int outputFd) {
    UniqueFd output(outputFd);
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    try {
        if (output) {
            int wake[2];
            if (::pipe2(wake, O_CLOEXEC) != 0)
                return false;
            wakeRead.reset(wake[0]);
            wakeWrite.reset(wake[1]);
            record.reader =
                std::thread(&ProcessLauncher::readOutput, this, std::ref(record), output.get(), wakeRead.get());
            output.release();
            wakeRead.release();
        }
        record.reaper = std::thread(&ProcessLauncher::reap, this, std::ref(record), wakeWrite.get());
        wakeWrite.release();
        return true;
    } catch (const std::system_error&) {
        return false;  // the reader, if it runs, ends once wakeWrite closes here
    }
}

void ProcessLauncher::readOutput(Record& record, int outputFd, int wakeFd) {
    UniqueFd output(outputFd);
    UniqueFd wake(wakeFd);
    char buffer[4096];
    bool draining = false;
    for (;;) {
        pollfd fds[2] = {{output.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // Once the child has ended, what it wrote is all in the pipe: read it and stop, even
        // when something it left behind still holds the pipe open.
        if (fds[1].revents != 0)
            draining = true;
        bool ended = false;
        for (;;) {
            const ssize_t n = ::read(output.get(), buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard guard(mutex_);
                std::string& text = record.info.output;
                text.append(buffer, static_cast<std::size_t>(n));
                if (text.size() > 2 * kMaxOutputBytes) {
                    const std::size_t excess = text.size() - kMaxOutputBytes;
                    text.erase(0, excess);
                    record.info.droppedOutputBytes += excess;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            ended = n == 0 || errno != EAGAIN;
            break;
        }
        if (ended || draining)
            break;
    }
    {
        std::lock_guard guard(mutex_);
        std::string& text = record.info.output;
        if (text.size() > kMaxOutputBytes) {
            const std::size_t excess = text.size() - kMaxOutputBytes;
            text.erase(0, excess);
            record.info.droppedOutputBytes += excess;
        }
        record.info.outputComplete = true;
    }
    changed_.notify_all();
}

void ProcessLauncher::reap(Record& record, int wakeFd) {
    const auto pid = static_cast<pid_t>(record.info.processId);
    // Seen ended but left unreaped, the child keeps its process id, and with it its group's,
    // until it is marked ended under the lock: signalGroup can never reach a stranger.
    siginfo_t info{};
    int rc = 0;
    do {
        rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (rc < 0 && errno == EINTR);
    {
        std::lock_guard guard(mutex_);
        record.info.running = false;
        record.stage.reset();
        ++ended_;
        if (rc == 0 && info.si_code == CLD_EXITED)
            record.info.exitStatus = info.si_status;
        if (rc == 0 && (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED))
            record.info.terminatingSignal = info.si_status;
        if (wakeFd < 0 && !record.reader.joinable())
            record.info.outputComplete = true;  // no reader
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!record.aliasesFile.empty())
        ::unlink(record.aliasesFile.c_str());
    if (wakeFd >= 0)
        ::close(wakeFd);  // wakes the reader
    changed_.notify_all();
}

// Counts up only and does not fall when a record is dropped, so a caller can compare it with an
// earlier value to see whether a child has ended.
std::size_t ProcessLauncher::endedCount() const {
    std::lock_guard guard(mutex_);
    return ended_;
}

bool ProcessLauncher::signalGroup(UINT handle, int signal) {
    std::lock_guard guard(mutex_);
    auto it = records_.find(handle);
    if (it == records_.end() || !it->second->info.running)
        return false;
    // Every child leads its own session, so its process id is its group's.
    return ::kill(-static_cast<pid_t>(it->second->info.processId), signal) == 0;
}

ProcessLauncher::Stage ProcessLauncher::stage(UINT handle) {
    std::lock_guard guard(mutex_);
    auto it = records_.find(handle);
    if (it == records_.end())
        return Stage::Working;
    Record& r = *it->second;
    char bytes[64];
    while (r.stage) {
        const ssize_t n = ::read(r.stage.get(), bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0) {
            // The program, and all it started, are gone.
            r.stage.reset();
            r.lastStage = Stage::Working;
            break;
        }
        switch (bytes[n - 1]) {
            case 'P':
                r.lastStage = Stage::Placing;
                break;
            case 'T':
                r.lastStage = Stage::TakingBack;
                break;
            default:
                r.lastStage = Stage::Working;
                break;
        }
    }
    return r.info.running ? r.lastStage : Stage::Working;
}

std::optional<ProcessLauncher::Child> ProcessLauncher::child(UINT handle) const {
    std::lock_guard guard(mutex_);
    auto it = records_.find(handle);
    if (it == records_.end())
        return std::nullopt;
    return it->second->info;
}

std::vector<ProcessLauncher::Child> ProcessLauncher::children() const {
    std::lock_guard guard(mutex_);
    std::vector<Child> all;
    for (const auto& [handle, record] : records_) all.push_back(record->info);
    return all;
}

bool ProcessLauncher::wait(UINT handle) {
    std::unique_lock lock(mutex_);
    auto it = records_.find(handle);
    if (it == records_.end())
        return false;
    Record* record = it->second.get();
    changed_.wait(lock, [record] { return record->finished(); });
    return true;
}

void ProcessLauncher::waitAll() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] {
        return std::all_of(records_.begin(), records_.end(),
                           [](const auto& entry) { return entry.second->finished(); });
    });
    for (auto& [handle, record] : records_) joinThreads(*record);
}

}  // namespace tz

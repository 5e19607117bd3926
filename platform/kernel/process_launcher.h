// Starting outside programs as the old WinExec did for a DOS program: the first word of the line
// names the program, found through the search path; the rest, split at blanks, are its arguments;
// no shell ever sees the line. The launcher reaps what it starts, keeps each child's output away
// from the runtime's terminal and lets the runtime look at it.
#pragma once

#include "tzwin.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

class ProcessLauncher {
public:
    // Descriptors a terminal driver may give a child in place of the defaults. They stay the
    // caller's; the child gets copies. Every child leads a session of its own.
    struct Stdio {
        int input = -1;        // -1: /dev/null
        int output = -1;       // -1: a pipe read into the child's record (stdout and stderr)
        std::string terminal;  // a pty's path: the child's controlling terminal and its
                               // standard descriptors, in place of input and output
    };

    struct Request {
        std::string commandLine;       // the whole line, as given
        std::string shownCommandLine;  // the line as it may be shown; empty: commandLine
        // Program files that read the line from TAZLE_COMMAND_LINE, which only their user can read;
        // their arguments, which every user can, are the words of shownCommandLine.
        std::vector<std::filesystem::path> trustedPrograms;
        std::filesystem::path workingDirectory;  // a host directory
        std::string drivesEnvironment;           // TAZLE_DRIVES for the child
        // For the trusted programs only: the aliases their DOS view must keep (the text of
        // dos/alias_pins.h), asked for once the program is found; empty: none. The child gets it in
        // TAZLE_ALIASES, or, when longer than kMaxAliasesInEnvironment, in a private file named in
        // TAZLE_ALIASES_FILE that is removed once the child has ended.
        std::function<std::string()> aliasPins;
        std::vector<std::filesystem::path> searchPath;  // searched before the environment's PATH
        std::optional<Stdio> stdio;
        // Maps a program named by a DOS path ("C:\TOOLS\PKZIP.EXE") to its host file; without it
        // such a name is not found.
        std::function<std::optional<std::filesystem::path>(std::string_view)> resolveDosPath;
    };

    struct Started {
        UINT result = EXEC_FILE_NOT_FOUND;  // 32 or more: the child's handle; else the old error
        int processId = 0;
    };

    // What the launcher knows of one child; a copy, taken under the launcher's lock.
    struct Child {
        UINT handle = 0;
        int processId = 0;
        std::string commandLine;
        std::vector<std::string> argv;  // as the child got them
        std::filesystem::path program;
        std::filesystem::path workingDirectory;
        bool running = true;
        int exitStatus = -1;        // the exit code once it ended normally
        int terminatingSignal = 0;  // the signal that ended it, if one did
        std::string output;         // stdout and stderr as they came, the latest kMaxOutputBytes
        std::size_t droppedOutputBytes = 0;
        bool outputComplete = false;  // the child has ended and all it wrote has been read
    };

    static constexpr std::size_t kMaxOutputBytes = 1u << 20;

    // What a trusted program says it is doing, on the socket TAZLE_STAGE_FD names in its
    // environment: placing files or taking them back, when it must not be killed lightly.
    enum class Stage { Working, Placing, TakingBack };

    // Children get this process's environment as it is at each start.
    ProcessLauncher();
    // Children get this environment ("NAME=value" entries) and its PATH is searched.
    explicit ProcessLauncher(std::vector<std::string> environment);
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;
    // Waits for every child still running: they outlive the task that started them, not the runtime.
    ~ProcessLauncher();

    // The child's environment is the launcher's plus TAZLE_DRIVES and TAZLE_COMMAND_LINE (and for
    // a trusted program the aliases), never the launcher's own TAZLE_ALIASES or TAZLE_ALIASES_FILE.
    // Results: 2 no such program, 3 working directory missing (or the program's directory),
    // 5 not executable, 8 out of memory, 11 not a program.
    Started start(const Request& request);

    std::optional<Child> child(UINT handle) const;
    std::vector<Child> children() const;
    // Waits until the child has ended and its output is read; false for an unknown handle.
    bool wait(UINT handle);
    // Waits for every child started so far.
    void waitAll();
    // Sends `signal` to the child's process group while the child has not been reaped (so that
    // its group id cannot have gone to another); false for an unknown or ended child.
    bool signalGroup(UINT handle, int signal);
    // What the child last said it does; Working for one that says nothing, or has ended.
    Stage stage(UINT handle);
    // How many children have ended so far.
    std::size_t endedCount() const;

    // The words of a command line: split at blanks, runs of blanks giving no empty words.
    static std::vector<std::string> splitCommandLine(std::string_view line);
    // The old result for a failed start with this errno.
    static UINT resultForErrno(int error);

private:
    struct Record;

    std::vector<std::string> environmentFor(const Request& request, const std::string& aliases) const;
    std::vector<std::filesystem::path> searchDirectories(const Request& request) const;
    bool watch(Record& record, int outputFd);
    void readOutput(Record& record, int outputFd, int wakeFd);
    void reap(Record& record, int wakeFd);
    UINT nextHandle();
    static void joinThreads(Record& record);

    std::optional<std::vector<std::string>> fixedEnvironment_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<UINT, std::unique_ptr<Record>> records_;
    UINT lastHandle_ = 0;
    std::size_t ended_ = 0;
};

}  // namespace tz

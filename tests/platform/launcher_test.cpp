#include "kernel/process_launcher.h"
#include "kernel/program_search.h"

#include "dos/alias_pins.h"
#include "dos/drive_table.h"
#include "dos_temp_dir.h"
#include "recorder_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using tz::ProcessLauncher;
using tz::test::readRecorderLog;
using Words = std::vector<std::string>;

// The search path's directories: empty entries (the current directory, to a shell) are passed
// over; an empty PATH gives the system's default path.
TEST(PathDirectories, EmptyEntriesArePassedOverAndNoPathGivesTheSystemsDefault) {
    const std::vector<std::pair<std::string, std::vector<fs::path>>> cases = {
        {"/a:/b", {"/a", "/b"}},
        {":/a::/b:", {"/a", "/b"}},
        {":", {}},
        {"/only", {"/only"}},
    };
    for (const auto& [path, dirs] : cases) EXPECT_EQ(tz::pathDirectories(path), dirs) << path;
    const auto fallback = tz::pathDirectories("");
    EXPECT_FALSE(fallback.empty());
    EXPECT_TRUE(std::find(fallback.begin(), fallback.end(), fs::path("/bin")) != fallback.end() ||
                std::find(fallback.begin(), fallback.end(), fs::path("/usr/bin")) != fallback.end());
}

// The semicolon separates entries, so one inside a path is written as %3B.
constexpr const char* kDrives = "C=/;D=/srv/my%3Bfiles";

class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        bin = tmp.makeDir("bin");
        work = tmp.makeDir("work dir");
        log = tmp.path() / "recorder.log";
        for (const char* name : {"pkzip", "pkunzip", "lharc"})
            fs::create_symlink(tz::test::recorderProgram(), bin / name);
    }

    std::vector<std::string> environment(std::vector<std::string> extra = {}) const {
        std::vector<std::string> env = {"PATH=" + bin.string(), "RECORDER_LOG=" + log.string(), "KEEP=kept"};
        // Extras follow the base entries and replace none of them, so a name given again, such as
        // PATH, is in the list twice.
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // Leaves the search path, trusted programs, descriptors and DOS path resolver at their
    // defaults; tests that need one set it on the returned copy.
    ProcessLauncher::Request request(std::string line) const {
        ProcessLauncher::Request r;
        r.commandLine = std::move(line);
        r.workingDirectory = work;
        r.drivesEnvironment = kDrives;
        return r;
    }

    // Starts one line, waits for it, and gives back its one record.
    tz::test::RecorderRecord runOne(const std::string& line) {
        ProcessLauncher launcher(environment());
        auto started = launcher.start(request(line));
        EXPECT_GE(started.result, 32) << line;
        launcher.waitAll();
        auto records = readRecorderLog(log);
        // Removed after each run, so that the check for exactly one record also holds when a test
        // calls this in a loop.
        fs::remove(log);
        EXPECT_EQ(records.size(), 1u) << line;
        // An empty list has already failed the check above; the blank record just keeps front()
        // from being called on it.
        return records.empty() ? tz::test::RecorderRecord{} : records.front();
    }

    tz::test::TempDir tmp;
    fs::path bin;
    fs::path work;
    fs::path log;
};

TEST_F(Launcher, StartsTheProgramWithBlankSplitArgumentsInTheDirectory) {
    const std::string line = "pkzip -a -ex C:\\ARC\\X.ZIP *.*";
    auto rec = runOne(line);
    EXPECT_EQ(rec.argv, (Words{"pkzip", "-a", "-ex", "C:\\ARC\\X.ZIP", "*.*"}));
    EXPECT_EQ(fs::path(rec.cwd), fs::canonical(work));
    EXPECT_EQ(rec.envValue("TAZLE_COMMAND_LINE"), line);
    EXPECT_EQ(rec.envValue("TAZLE_DRIVES"), kDrives);
    EXPECT_TRUE(rec.stdinIsNull);
    EXPECT_EQ(rec.openDescriptors, 3);  // nothing of the runtime leaks into the child
}

TEST_F(Launcher, NoShellSeesTheLine) {
    struct Case {
        std::string line;
        Words args;
    };
    const Case cases[] = {
        {"pkzip -a x;rm -rf ~", {"-a", "x;rm", "-rf", "~"}},
        {"pkzip $(touch MARK) `touch MARK2` >OUT |cat &",
         {"$(touch", "MARK)", "`touch", "MARK2`", ">OUT", "|cat", "&"}},
        {"pkzip \"a b\" 'c d' a\\ b", {"\"a", "b\"", "'c", "d'", "a\\", "b"}},
        {"pkzip $HOME ${KEEP} *", {"$HOME", "${KEEP}", "*"}},
    };
    for (const auto& c : cases) {
        auto rec = runOne(c.line);
        EXPECT_EQ(rec.args(), c.args) << c.line;
        EXPECT_EQ(rec.envValue("TAZLE_COMMAND_LINE"), c.line);
    }
    for (const char* made : {"MARK", "MARK2", "OUT"}) EXPECT_FALSE(fs::exists(work / made)) << made;
}

TEST_F(Launcher, RunsOfBlanksGiveNoEmptyWordsButTheLineStaysWhole) {
    const std::string line = "  pkunzip   -d    X.ZIP  ";
    auto rec = runOne(line);
    EXPECT_EQ(rec.argv, (Words{"pkunzip", "-d", "X.ZIP"}));
    // The child gets the line in two forms: split into words, and whole with its blanks, from
    // which a program can still work out the original spacing.
    EXPECT_EQ(rec.envValue("TAZLE_COMMAND_LINE"), line);
}

TEST_F(Launcher, ArgumentsKeepTheirBytes) {
    auto rec = runOne("lharc a\tb \xC4RGER.TXT \\\\x");
    EXPECT_EQ(rec.args(), (Words{"a\tb", "\xC4RGER.TXT", "\\\\x"}));  // only the blank separates
}

TEST(SplitCommandLine, Words) {
    EXPECT_EQ(ProcessLauncher::splitCommandLine(""), Words{});
    EXPECT_EQ(ProcessLauncher::splitCommandLine("   "), Words{});
    EXPECT_EQ(ProcessLauncher::splitCommandLine(" a  b "), (Words{"a", "b"}));
    EXPECT_EQ(ProcessLauncher::splitCommandLine("a\tb"), (Words{"a\tb"}));
}

TEST_F(Launcher, EnvironmentIsTheLaunchersPlusTheTwoVariables) {
    // The stale values must be replaced, not joined by a second entry, because a lookup usually
    // stops at the first match.
    ProcessLauncher launcher(environment({"RECORDER_ENV=KEEP", "TAZLE_DRIVES=stale", "TAZLE_COMMAND_LINE=stale"}));
    ASSERT_GE(launcher.start(request("pkzip x")).result, 32);
    launcher.waitAll();
    auto records = readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].envValue("KEEP"), "kept");
    EXPECT_EQ(records[0].envValue("TAZLE_DRIVES"), kDrives);
    EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), "pkzip x");
}

TEST_F(Launcher, ATrustedProgramGetsTheShownLineAsItsArgumentsAndTheLineInItsEnvironment) {
    // "own/pkzip" is trusted; "link" reaches its directory through a symbolic link; "user/pkzip"
    // is another program of the same name, which gets the line in its arguments as before.
    const fs::path own = tmp.makeDir("own");
    const fs::path user = tmp.makeDir("user");
    fs::create_symlink(own, tmp.path() / "link");
    fs::copy_file(tz::test::recorderProgram(), own / "pkzip");
    fs::copy_file(tz::test::recorderProgram(), user / "pkzip");
    const std::string line = "pkzip -a -sSECRET D:\\X ";
    const std::string shown = "pkzip -a -s****** D:\\X ";
    const Words masked = {"pkzip", "-a", "-s******", "D:\\X"};
    const Words plain = {"pkzip", "-a", "-sSECRET", "D:\\X"};
    struct Case {
        fs::path dir;  // searched first
        std::vector<fs::path> trusted;
        std::string shown;
        Words argv;
    };
    const Case cases[] = {
        {own, {own / "pkzip"}, shown, masked},
        {tmp.path() / "link", {own / "pkzip"}, shown, masked},
        {own, {tmp.path() / "link" / "pkzip", own / "lharc"}, shown, masked},
        {user, {own / "pkzip"}, shown, plain},  // the user's own program of that name
        {own, {}, shown, plain},                // nothing is trusted
        {own, {own / "pkzip"}, "", plain},      // nothing to hide
    };
    for (const auto& c : cases) {
        ProcessLauncher launcher(environment());
        auto req = request(line);
        req.searchPath = {c.dir};
        req.trustedPrograms = c.trusted;
        req.shownCommandLine = c.shown;
        auto started = launcher.start(req);
        ASSERT_GE(started.result, 32) << c.dir;
        launcher.waitAll();
        EXPECT_EQ(launcher.child(started.result)->argv, c.argv) << c.dir;
        auto records = readRecorderLog(log);
        fs::remove(log);
        ASSERT_EQ(records.size(), 1u) << c.dir;
        EXPECT_EQ(records[0].argv, c.argv) << c.dir;
        EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), line) << c.dir;
    }
}

// The aliases go to the trusted programs only: in the environment, or in a private file named
// there when long, which is gone once the program has ended. The launcher's own never pass on.
TEST_F(Launcher, OnlyATrustedProgramGetsTheAliasesInItsEnvironmentOrAPrivateFile) {
    const fs::path own = tmp.makeDir("own");
    const fs::path seen = tmp.path() / "seen";
    const fs::path program =
        tmp.makeFile("own/pkunzip",
                     "#!/bin/sh\n"
                     "printf '%s|' \"${TAZLE_ALIASES-unset}\" \"${TAZLE_ALIASES_FILE-unset}\" > '" +
                         seen.string() +
                         "'\n"
                         "if [ -n \"$TAZLE_ALIASES_FILE\" ]; then /usr/bin/stat -c %a \"$TAZLE_ALIASES_FILE\" >> '" +
                         seen.string() + "'; /bin/cat \"$TAZLE_ALIASES_FILE\" >> '" + seen.string() + "'; fi\n");
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    const std::string small = "tazle-aliases 1\nD 1 2 /x\nP MYDOCU~1.ZIP My%20Documents.zip\n";
    std::string large = "tazle-aliases 1\nD 1 2 /x\n";
    for (int i = 0; large.size() <= tz::dos::kMaxAliasesInEnvironment; ++i)
        large += "P LONGNA~" + std::to_string(i + 1) + " Long%20Name%20" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        bool trusted;
        std::string text;
        std::string expected;  // what the program saw; "FILE" stands for the file's path
    };
    const Case cases[] = {
        {"trusted, short", true, small, small + "|unset|"},
        {"trusted, long", true, large, "unset|FILE|600\n" + large},
        {"trusted, none", true, "", "unset|unset|"},
        {"not trusted", false, small, "unset|unset|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessLauncher launcher(environment({"TAZLE_ALIASES=stale", "TAZLE_ALIASES_FILE=/etc/passwd"}));
        auto req = request("pkunzip x");
        req.searchPath = {own};
        if (c.trusted)
            req.trustedPrograms = {program};
        int asked = 0;
        req.aliasPins = [&] {
            ++asked;
            return c.text;
        };
        ASSERT_GE(launcher.start(req).result, 32);
        launcher.waitAll();
        EXPECT_EQ(asked, c.trusted ? 1 : 0);
        std::ifstream in(seen, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t file = got.find("/tazle-aliases-");
        if (c.expected.find("FILE") != std::string::npos) {
            ASSERT_NE(file, std::string::npos) << got.substr(0, 200);
            const std::size_t end = got.find('|', file);
            const std::string path = got.substr(got.find('|') + 1, end - got.find('|') - 1);
            EXPECT_FALSE(fs::exists(path)) << path;  // gone with the program
            got.replace(got.find('|') + 1, path.size(), "FILE");
        }
        EXPECT_TRUE(got == c.expected) << got.substr(0, 200) << "\n(" << got.size() << " bytes, " << c.expected.size()
                                       << " expected)";
    }
}

TEST_F(Launcher, FailedStartsGiveTheOldErrors) {
    auto plain = tmp.makeFile("bin/notexec", "#!/bin/sh\n");
    auto garbage = tmp.makeFile("bin/garbage", "this is not a program\n");
    fs::permissions(garbage, fs::perms::owner_exec, fs::perm_options::add);
    tmp.makeDir("bin/adir");
    struct Case {
        std::string line;
        fs::path dir;
        UINT result;
    };
    const Case cases[] = {
        {"nosuch -a", work, EXEC_FILE_NOT_FOUND},
        {"", work, EXEC_FILE_NOT_FOUND},
        {"    ", work, EXEC_FILE_NOT_FOUND},
        {"adir", work, EXEC_FILE_NOT_FOUND},  // a directory is no program
        {"pkzip -a", tmp.path() / "missing", EXEC_PATH_NOT_FOUND},
        {"notexec", work, EXEC_ACCESS_DENIED},
        {"garbage", work, EXEC_NOT_A_PROGRAM},
        {(tmp.path() / "nodir/prog").string(), work, EXEC_PATH_NOT_FOUND},
        {(tmp.path() / "bin/nofile").string(), work, EXEC_FILE_NOT_FOUND},
        {"C:\\TOOLS\\PKZIP.EXE -a", work, EXEC_PATH_NOT_FOUND},  // no way to map a DOS path
    };
    ProcessLauncher launcher(environment());
    for (const auto& c : cases) {
        auto req = request(c.line);
        req.workingDirectory = c.dir;
        auto started = launcher.start(req);
        EXPECT_EQ(started.result, c.result) << c.line;
        EXPECT_EQ(started.processId, 0) << c.line;
    }
    EXPECT_TRUE(launcher.children().empty());
    EXPECT_FALSE(fs::exists(log));
}

TEST(LauncherErrors, ResultForErrno) {
    struct Case {
        int error;
        UINT result;
    };
    // These are the error numbers of WinExec: 2 file not found, 3 path not found, 5 access denied,
    // 8 out of memory, 11 bad program format. Shortages of different kinds all become 8.
    for (const Case c : {Case{ENOENT, 2}, Case{ENOTDIR, 3}, Case{EACCES, 5}, Case{EPERM, 5}, Case{ENOMEM, 8},
                         Case{E2BIG, 8}, Case{EAGAIN, 8}, Case{ENOEXEC, 11}}) {
        EXPECT_EQ(ProcessLauncher::resultForErrno(c.error), c.result) << "errno " << c.error;
    }
}

TEST_F(Launcher, NamesAreFoundInEitherCaseAndWithADosExtension) {
    for (const char* line : {"PKZIP -a", "PkZip.Exe -a", "pkzip.com -a"}) {
        auto rec = runOne(line);
        ASSERT_FALSE(rec.argv.empty()) << line;
        EXPECT_EQ(rec.argv[0], std::string(line).substr(0, std::string(line).find(' ')));  // as written
    }
}

TEST_F(Launcher, SearchPathComesFirstAndANotExecutableFileIsPassedOver) {
    auto first = tmp.makeDir("first");
    auto marker = tmp.path() / "first-ran";
    auto script = tmp.makeFile("first/pkzip", "#!/bin/sh\n: > \"$MARKER\"\n");
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    tmp.makeFile("first/lharc", "not runnable");  // no x bit: the one in PATH runs
    ProcessLauncher launcher(environment({"MARKER=" + marker.string()}));
    auto req = request("pkzip -a");
    req.searchPath = {first};
    ASSERT_GE(launcher.start(req).result, 32);
    req.commandLine = "lharc a";
    ASSERT_GE(launcher.start(req).result, 32);
    launcher.waitAll();
    EXPECT_TRUE(fs::exists(marker));
    auto records = readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].argv, (Words{"lharc", "a"}));
}

TEST_F(Launcher, ProgramByHostOrDosPath) {
    ProcessLauncher launcher(environment());
    auto req = request("../bin/pkzip rel");  // relative to the working directory
    auto first = launcher.start(req);
    ASSERT_GE(first.result, 32);
    launcher.wait(first.result);  // one after the other, so the log keeps their order
    req.commandLine = "C:\\BIN\\PKZIP.EXE dos";
    req.resolveDosPath = [this](std::string_view dos) -> std::optional<fs::path> {
        if (dos == "C:\\BIN\\PKZIP.EXE")
            return bin / "pkzip";
        return std::nullopt;
    };
    ASSERT_GE(launcher.start(req).result, 32);
    req.commandLine = "C:\\NOPE\\X.EXE";
    EXPECT_EQ(launcher.start(req).result, EXEC_PATH_NOT_FOUND);
    launcher.waitAll();
    auto records = readRecorderLog(log);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].args(), Words{"rel"});
    EXPECT_EQ(records[1].args(), Words{"dos"});
    EXPECT_EQ(records[1].argv[0], "C:\\BIN\\PKZIP.EXE");
}

TEST_F(Launcher, OutputIsCapturedAndTheExitStatusKept) {
    ProcessLauncher launcher(
        environment({"RECORDER_STDOUT=to stdout\n", "RECORDER_STDERR=to stderr\n", "RECORDER_EXIT=3"}));
    auto started = launcher.start(request("pkzip -a"));
    ASSERT_GE(started.result, 32);
    EXPECT_GT(started.processId, 0);
    ASSERT_TRUE(launcher.wait(started.result));
    auto child = launcher.child(started.result);
    ASSERT_TRUE(child.has_value());
    EXPECT_FALSE(child->running);
    EXPECT_TRUE(child->outputComplete);
    EXPECT_EQ(child->exitStatus, 3);
    EXPECT_EQ(child->terminatingSignal, 0);
    EXPECT_EQ(child->output, "to stdout\nto stderr\n");
    EXPECT_EQ(child->argv, (Words{"pkzip", "-a"}));
    EXPECT_EQ(child->program, bin / "pkzip");
    EXPECT_EQ(child->processId, started.processId);
    EXPECT_FALSE(launcher.wait(7));  // no such child
}

TEST_F(Launcher, RunningChildIsSeenUntilItEnds) {
    // The child stays alive until this file appears, so seeing it as running does not depend on
    // timing.
    auto gate = tmp.path() / "gate";
    ProcessLauncher launcher(environment({"RECORDER_WAIT_FILE=" + gate.string()}));
    auto started = launcher.start(request("pkzip -a"));
    ASSERT_GE(started.result, 32);
    EXPECT_TRUE(launcher.child(started.result)->running);
    tmp.makeFile("gate");
    launcher.wait(started.result);
    EXPECT_FALSE(launcher.child(started.result)->running);
    EXPECT_EQ(launcher.child(started.result)->exitStatus, 0);
}

TEST_F(Launcher, KilledChildReportsItsSignal) {
    auto gate = tmp.path() / "gate";
    ProcessLauncher launcher(environment({"RECORDER_WAIT_FILE=" + gate.string()}));
    auto started = launcher.start(request("pkzip"));
    ASSERT_GE(started.result, 32);
    // The gate file is not made in this test, so only the signal can end the child.
    ASSERT_EQ(::kill(started.processId, SIGTERM), 0);
    launcher.wait(started.result);
    EXPECT_EQ(launcher.child(started.result)->terminatingSignal, SIGTERM);
}

TEST_F(Launcher, DestructorWaitsForChildrenStillRunning) {
    auto gate = tmp.path() / "gate";
    int pid = 0;
    // Declared outside the block so that it outlives the launcher, whose destructor waits for the
    // file this thread creates.
    std::thread opener;
    {
        ProcessLauncher launcher(environment({"RECORDER_WAIT_FILE=" + gate.string()}));
        auto started = launcher.start(request("pkzip -a"));
        ASSERT_GE(started.result, 32);
        pid = started.processId;
        opener = std::thread([this] {
            // The delay gives the destructor time to begin while the child is still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            tmp.makeFile("gate");
        });
    }
    // Reaped, not merely ended: the process is gone.
    EXPECT_EQ(::kill(pid, 0), -1);
    // Signal 0 only tests for existence and succeeds even for a zombie, so ESRCH means that the
    // child has been waited for.
    EXPECT_EQ(errno, ESRCH);
    opener.join();
}

TEST_F(Launcher, WaitAllWaitsForEveryChild) {
    ProcessLauncher launcher(environment());
    std::vector<UINT> handles;
    for (int i = 0; i < 4; ++i) {
        auto started = launcher.start(request("pkzip " + std::to_string(i)));
        ASSERT_GE(started.result, 32);
        handles.push_back(started.result);
    }
    launcher.waitAll();
    for (UINT h : handles) EXPECT_FALSE(launcher.child(h)->running);
    // A set drops duplicates, so equal sizes mean four different handles.
    EXPECT_EQ(std::set<UINT>(handles.begin(), handles.end()).size(), handles.size());
    EXPECT_EQ(readRecorderLog(log).size(), 4u);
}

TEST_F(Launcher, GivenDescriptorsReplaceTheDefaults) {
    int in[2];
    int out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ProcessLauncher launcher(environment({"RECORDER_STDOUT=through the given descriptor"}));
    auto req = request("pkzip");
    req.stdio = ProcessLauncher::Stdio{in[0], out[1], {}};
    auto started = launcher.start(req);
    ASSERT_GE(started.result, 32);
    ::close(out[1]);  // the caller's copy; the child has its own
    launcher.wait(started.result);
    char buffer[64] = {};
    const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "through the given descriptor");
    EXPECT_EQ(launcher.child(started.result)->output, "");
    auto records = readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0].stdinIsNull);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
}

TEST_F(Launcher, OutputKeepsTheLatestBytesOnly) {
    // A program that writes more than the record keeps.
    auto script = tmp.makeFile("bin/chatty", "#!/bin/sh\nhead -c 3000000 /dev/zero | tr '\\0' a\necho END\n");
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    // The script calls head and tr, so the system directories have to be in PATH as well.
    ProcessLauncher launcher(environment({"PATH=" + bin.string() + ":/usr/bin:/bin"}));
    auto started = launcher.start(request("chatty"));
    ASSERT_GE(started.result, 32);
    launcher.wait(started.result);
    auto child = launcher.child(started.result);
    EXPECT_EQ(child->output.size(), ProcessLauncher::kMaxOutputBytes);
    // 3000000 letters and the 4 bytes of "END" with its newline. Kept and dropped bytes must add
    // up to all of it, and the kept part must be the end.
    EXPECT_EQ(child->droppedOutputBytes + child->output.size(), 3000004u);
    EXPECT_EQ(child->output.substr(child->output.size() - 4), "END\n");
}

TEST_F(Launcher, WorkingDirectoryReachedThroughAnAlias) {
    // The task's current DOS directory is the alias of "work dir"; the program runs in that host directory.
    tz::dos::DriveTable drives;
    drives.map('D', tmp.path());
    tz::dos::DosState state;
    state.currentDrive = 3;
    // WORKDI~1 is the short alias of "work dir", made from its first six characters without the
    // blank.
    ASSERT_EQ(tz::dos::changeDir(drives, state, "D:\\WORKDI~1"), tz::dos::DosError::None);
    auto dir = tz::dos::resolve(drives, state, ".");
    ASSERT_TRUE(dir.has_value());
    ProcessLauncher launcher(environment());
    auto req = request("pkzip -a D:\\WORKDI~1\\X.ZIP");
    req.workingDirectory = *dir;
    // The real table replaces the sample value from request, because the argument is mapped back
    // through it below.
    req.drivesEnvironment = drives.toEnvironment();
    ASSERT_GE(launcher.start(req).result, 32);
    launcher.waitAll();
    auto records = readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(fs::path(records[0].cwd), fs::canonical(work));
    // The stand-in maps the argument back through the drive table it was given.
    auto table = tz::dos::DriveTable::fromEnvironment(*records[0].envValue("TAZLE_DRIVES"));
    ASSERT_TRUE(table.has_value());
    // X.ZIP does not exist: the alias of the directory is resolved and the last name is kept as
    // given.
    EXPECT_EQ(tz::dos::resolve(*table, records[0].args()[1]), work / "X.ZIP");
}

}  // namespace

namespace {

// The fields of /proc/PID/stat that say where a process stands: its group, its session, its
// controlling terminal and that terminal's foreground group.
struct ProcessStanding {
    // A terminal of 0 means that the process has no controlling terminal.
    long pid = 0, group = 0, session = 0, terminal = 0, foreground = 0;
};

std::optional<ProcessStanding> standingFrom(const std::string& stat) {
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream in(stat.substr(close + 2));
    ProcessStanding s;
    std::string state;
    long parent = 0;
    s.pid = std::stol(stat);
    if (!(in >> state >> parent >> s.group >> s.session >> s.terminal >> s.foreground))
        return std::nullopt;
    return s;
}

// A pty of the test's own, its slave left closed for the child to open.
struct TestPty {
    int master = -1;
    std::string slave;
    TestPty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 &&
            ::ptsname_r(master, name, sizeof name) == 0)
            slave = name;
    }
    ~TestPty() {
        if (master >= 0)
            ::close(master);
    }
    // What the child wrote, until it closes its end.
    std::string drain() const {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }
};

// A line for a program of the system's own directories, on the terminal at `terminal` if one is named.
ProcessLauncher::Request systemLine(ProcessLauncher::Request r, const std::string& terminal = {}) {
    r.searchPath = {"/usr/bin", "/bin"};
    if (!terminal.empty())
        r.stdio = ProcessLauncher::Stdio{-1, -1, terminal};
    return r;
}

TEST_F(Launcher, WithoutATerminalTheChildLeadsASessionOfItsOwnWithNoControllingTerminal) {
    // Even when the runtime has a terminal, the child cannot reach it (nor be stopped reading it).
    ProcessLauncher launcher(environment());
    // Running a program keeps the process id, so cat prints the standing of the very process the
    // launcher started.
    auto started = launcher.start(systemLine(request("cat /proc/self/stat")));
    ASSERT_GE(started.result, 32);
    launcher.wait(started.result);
    auto standing = standingFrom(launcher.child(started.result)->output);
    ASSERT_TRUE(standing) << launcher.child(started.result)->output;
    EXPECT_EQ(standing->pid, started.processId);
    // A session or group whose number equals the process id is led by that process.
    EXPECT_EQ(standing->session, started.processId);
    EXPECT_EQ(standing->group, started.processId);
    EXPECT_EQ(standing->terminal, 0);
}

TEST_F(Launcher, OnATerminalTheChildHasItAsControllingTerminalAndIsItsForegroundGroup) {
    TestPty pty;
    ASSERT_FALSE(pty.slave.empty());
    struct stat st {};
    ASSERT_EQ(::stat(pty.slave.c_str(), &st), 0);
    ProcessLauncher launcher(environment());
    auto started = launcher.start(systemLine(request("cat /proc/self/stat"), pty.slave));
    ASSERT_GE(started.result, 32);
    const std::string out = pty.drain();  // ends when the child, the slave's one holder, ends
    launcher.wait(started.result);
    auto standing = standingFrom(out);
    ASSERT_TRUE(standing) << out;
    EXPECT_EQ(standing->session, started.processId);
    EXPECT_EQ(standing->group, started.processId);
    EXPECT_EQ(standing->foreground, started.processId);
    // tty_nr packs the device as the kernel's old encoding does.
    const long device =
        static_cast<long>((minor(st.st_rdev) & 0xFF) | (major(st.st_rdev) << 8) | ((minor(st.st_rdev) & ~0xFFu) << 12));
    EXPECT_EQ(standing->terminal, device);
    EXPECT_EQ(launcher.child(started.result)->exitStatus, 0);
}

TEST_F(Launcher, CtrlCOnTheTerminalInterruptsTheChild) {
    TestPty pty;
    ASSERT_FALSE(pty.slave.empty());
    ProcessLauncher launcher(environment());
    // Without arguments cat keeps reading the terminal, so it does not end by itself before the
    // interrupt.
    auto started = launcher.start(systemLine(request("cat"), pty.slave));
    ASSERT_GE(started.result, 32);
    // The line discipline turns ^C into SIGINT for the foreground group once the child holds the
    // terminal; until then the byte is only echoed, so it is typed until the child ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (launcher.child(started.result)->running && std::chrono::steady_clock::now() < until) {
        // 0x03 is the character that Ctrl+C types; writing it to the master is the same as typing
        // it at the terminal.
        ASSERT_EQ(::write(pty.master, "\x03", 1), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    launcher.wait(started.result);
    EXPECT_EQ(launcher.child(started.result)->terminatingSignal, SIGINT);
}

TEST_F(Launcher, SignalGroupReachesEveryProcessOfTheChildsGroupAndNothingOnceItEnded) {
    // The script starts a second process, in its group, and says its id.
    auto script = tmp.makeFile("bin/family", "#!/bin/sh\n/bin/sleep 60 &\necho $! > \"$1\"\nwait\n");
    fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
    const fs::path pidFile = tmp.path() / "sleeper.pid";
    ProcessLauncher launcher(environment());
    auto started = launcher.start(systemLine(request("family " + pidFile.string())));
    ASSERT_GE(started.result, 32);
    long sleeper = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sleeper == 0 && std::chrono::steady_clock::now() < until) {
        std::ifstream(pidFile) >> sleeper;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(sleeper, 0);
    EXPECT_TRUE(launcher.signalGroup(started.result, SIGTERM));
    launcher.wait(started.result);
    EXPECT_EQ(launcher.child(started.result)->terminatingSignal, SIGTERM);
    // The sleeper got it too: it goes (reaped by whoever adopted it, or a zombie until then).
    auto gone = [sleeper] {
        std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const auto close = line.rfind(')');
        return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
    };
    while (!gone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone());
    EXPECT_FALSE(launcher.signalGroup(started.result, SIGTERM));
    EXPECT_FALSE(launcher.signalGroup(9999, SIGTERM));
}

}  // namespace

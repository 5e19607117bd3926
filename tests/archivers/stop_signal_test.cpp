// A stand-in ended by SIGTERM, SIGINT or SIGHUP in the middle of its work removes its work
// directory, ends the helper it started and whatever that started, leaves the old archive and
// the sources as they were, and ends by the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

using namespace std::chrono_literals;

struct StopCase {
    int signal;
    const char* name;
};
const StopCase kStopSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// Stands for zip or unzip that runs long: it starts a child that shrugs off the polite signals,
// writes both process ids to $TAZLE_TEST_READY, and waits.
constexpr char kSlowHelper[] = R"(#!/bin/sh
(trap '' TERM INT HUP; exec sleep 300) &
echo "$$ $!" > "$TAZLE_TEST_READY.part"
mv "$TAZLE_TEST_READY.part" "$TAZLE_TEST_READY"
wait
)";

class StopSignal : public ArchiverTest {
protected:
    // A slow `name` first on the stand-in's PATH.
    RunOptions withSlowHelper(const std::string& name, const std::string& line)
    {
        writeFile(helpers / name, kSlowHelper);
        std::filesystem::permissions(helpers / name, std::filesystem::perms::owner_all);
        RunOptions options = commandOptions(line);
        const char* path = std::getenv("PATH");
        options.environment["PATH"] = helpers.string() + ":" + (path ? path : "/usr/bin:/bin");
        options.environment["TAZLE_TEST_READY"] = ready.string();
        return options;
    }

    // Waits while the program runs until `seen` holds; false when it ended first.
    static bool waitWhileRunning(const Started& program, const std::function<bool()>& seen)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!seen()) {
            if (program.ended() || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    static bool holdsWorkDirectory(const std::filesystem::path& dir)
    {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.starts_with(".pkzip-") || name.starts_with(".pkunzip-") || name.starts_with(".lharc-"))
                return true;
        }
        return false;
    }

    // Sends the signal and expects the program to end by it.
    static void stopAndExpect(Started& program, const StopCase& c)
    {
        ASSERT_EQ(::kill(program.pid(), c.signal), 0);
        std::string output;
        const int status = program.wait(output);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << "wait status " << status << ", expected " << c.name << "\n"
            << output;
    }

    // FILES.ZIP on D: with one member, made by Info-ZIP zip (with `method`, when given: one
    // pkunzip leaves to unzip).
    void makeZipArchive(const std::string& method = {})
    {
        std::string text = "from the archive";
        if (!method.empty())
            for (int i = 0; i < 10; ++i)
                text += text;  // worth compressing, or zip stores it
        writeFile(root / "tree/readme.txt", text);
        std::vector<std::string> argv{"/usr/bin/zip", "-q"};
        if (!method.empty())
            argv.insert(argv.end(), {"-Z", method});
        argv.insert(argv.end(), {(dst / "FILES.ZIP").string(), "readme.txt"});
        const auto r = run(argv, {.directory = root / "tree"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    // Starts the command, waits until `midRun` holds, and stops it with the signal.
    void stopMidRun(const std::string& line, const RunOptions& options, const StopCase& c,
                    const std::function<bool()>& midRun)
    {
        Started program(commandArgv(line), options);
        ASSERT_TRUE(waitWhileRunning(program, midRun));
        stopAndExpect(program, c);
    }

    // No such process, or one that has ended and waits to be reaped.
    static bool ended(pid_t pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return true;
        const std::size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() &&
               (text[close + 2] == 'Z' || text[close + 2] == 'X');
    }

    // The slow helper and its child are gone once the stand-in has ended.
    void expectHelpersEnded()
    {
        pid_t helper = 0, child = 0;
        std::ifstream(ready) >> helper >> child;
        ASSERT_GT(helper, 0);
        ASSERT_GT(child, 0);
        for (const pid_t pid : {helper, child}) {
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (!ended(pid) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(ended(pid)) << "process " << pid << " still runs";
            if (!ended(pid))
                ::kill(pid, SIGKILL);
        }
        std::filesystem::remove(ready);
    }

    std::filesystem::path helpers = root / "helpers";
    std::filesystem::path ready = root / "ready";
};

TEST_F(StopSignal, PkzipEndsZipAndKeepsTheOldArchive)
{
    writeFile(src / "a.txt", "first");
    ASSERT_EQ(command("pkzip -a D:\\old ").exitCode, 0);
    const std::string before = readFile(dst / "old.ZIP");
    writeFile(src / "b.txt", "second");

    const std::string line = "pkzip -a D:\\old ";
    const RunOptions options = withSlowHelper("zip", line);
    for (const auto& c : kStopSignals) {
        SCOPED_TRACE(c.name);
        stopMidRun(line, options, c, [&] { return std::filesystem::exists(ready) && holdsWorkDirectory(dst); });
        expectHelpersEnded();
        EXPECT_TRUE(leftovers(dst).empty());
        EXPECT_TRUE(readFile(dst / "old.ZIP") == before);
        EXPECT_EQ(readFile(src / "a.txt"), "first");
        EXPECT_EQ(readFile(src / "b.txt"), "second");
    }
}

TEST_F(StopSignal, PkunzipEndsUnzipAndKeepsTheTarget)
{
    makeZipArchive("bzip2");
    const std::string archive = readFile(dst / "FILES.ZIP");
    writeFile(work / "mine.txt", "mine");

    const std::string line = "pkunzip -o D:\\FILES.ZIP E:\\";
    const RunOptions options = withSlowHelper("unzip", line);
    for (const auto& c : kStopSignals) {
        SCOPED_TRACE(c.name);
        stopMidRun(line, options, c, [&] { return std::filesystem::exists(ready) && holdsWorkDirectory(work); });
        expectHelpersEnded();
        EXPECT_TRUE(leftovers(work).empty());
        EXPECT_EQ(listFiles(work), (std::vector<std::string>{"mine.txt"}));
        EXPECT_EQ(readFile(work / "mine.txt"), "mine");
        EXPECT_TRUE(readFile(dst / "FILES.ZIP") == archive);
    }
}

// A signal ignored when the program starts (nohup) stays ignored; the others still work.
TEST_F(StopSignal, ASignalIgnoredAtTheStartStaysIgnored)
{
    writeFile(src / "a.txt", "first");
    const std::string line = "pkzip -a D:\\new ";
    std::vector<std::string> argv = {"/bin/sh", "-c", "trap '' HUP; exec \"$0\" \"$@\""};
    const auto pkzipArgv = commandArgv(line);
    argv.insert(argv.end(), pkzipArgv.begin(), pkzipArgv.end());
    Started pkzip(argv, withSlowHelper("zip", line));
    ASSERT_TRUE(waitWhileRunning(pkzip, [&] { return std::filesystem::exists(ready); }));
    ASSERT_EQ(::kill(pkzip.pid(), SIGHUP), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(pkzip.ended());
    stopAndExpect(pkzip, kStopSignals[0]);
    expectHelpersEnded();
    EXPECT_TRUE(leftovers(dst).empty());
    EXPECT_FALSE(std::filesystem::exists(dst / "new.ZIP"));
}

// A question waits for its answer; the signal ends the wait.
TEST_F(StopSignal, PkunzipAskingEndsToo)
{
    makeZipArchive();
    writeFile(work / "readme.txt", "mine");

    const std::string line = "pkunzip D:\\FILES.ZIP E:\\";
    RunOptions options = commandOptions(line);
    options.holdInput = true;
    for (const auto& c : kStopSignals) {
        SCOPED_TRACE(c.name);
        Started pkunzip(commandArgv(line), options);
        ASSERT_TRUE(pkunzip.waitForOutput("(yes/no/all/none)?", 60s));
        stopAndExpect(pkunzip, c);
        EXPECT_TRUE(leftovers(work).empty());
        EXPECT_EQ(listFiles(work), (std::vector<std::string>{"readme.txt"}));
        EXPECT_EQ(readFile(work / "readme.txt"), "mine");
    }
}

// lharc has no helper: its own loop notices the signal.
TEST_F(StopSignal, LharcAddingKeepsTheOldArchive)
{
    writeFile(src / "small.txt", "small");
    ASSERT_EQ(command("lharc a D:\\old SMALL.TXT").exitCode, 0);
    const std::string before = readFile(dst / "old.LZH");
    const std::string big(32 << 20, '\0');  // long enough to be stopped in the middle
    writeFile(src / "big.bin", big);

    const std::string line = "lharc a D:\\old ";
    for (const auto& c : kStopSignals) {
        SCOPED_TRACE(c.name);
        stopMidRun(line, commandOptions(line), c, [&] { return holdsWorkDirectory(dst); });
        EXPECT_TRUE(leftovers(dst).empty());
        EXPECT_TRUE(readFile(dst / "old.LZH") == before);
        EXPECT_TRUE(readFile(src / "big.bin") == big);
        EXPECT_EQ(readFile(src / "small.txt"), "small");
    }
}

TEST_F(StopSignal, LharcExtractingLeavesNothingInTheTarget)
{
    writeFile(src / "big.bin", std::string(32 << 20, '\0'));
    ASSERT_EQ(command("lharc a D:\\big ").exitCode, 0);
    const std::string archive = readFile(dst / "big.LZH");

    const std::string line = "lharc e D:\\big E:\\";
    for (const auto& c : kStopSignals) {
        SCOPED_TRACE(c.name);
        stopMidRun(line, commandOptions(line), c, [&] { return holdsWorkDirectory(work); });
        EXPECT_TRUE(leftovers(work).empty());
        EXPECT_TRUE(listFiles(work).empty());
        EXPECT_TRUE(readFile(dst / "big.LZH") == archive);
    }
}

}  // namespace
}  // namespace tz::arc::test

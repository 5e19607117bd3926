// A stand-in ended by SIGTERM, SIGINT or SIGHUP in the middle of its work removes its work
// directory, ends the helper it started and whatever that started, leaves the old archive and
// the sources as they were, and ends by the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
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
    RunOptions withSlowHelper(const std::string& name, const std::string& line) {
        writeFile(helpers / name, kSlowHelper);
        std::filesystem::permissions(helpers / name, std::filesystem::perms::owner_all);
        RunOptions options = commandOptions(line);
        const char* path = std::getenv("PATH");
        options.environment["PATH"] = helpers.string() + ":" + (path ? path : "/usr/bin:/bin");
        options.environment["TAZLE_TEST_READY"] = ready.string();
        return options;
    }

    // Waits while the program runs until `seen` holds; false when it ended first.
    static bool waitWhileRunning(const Started& program, const std::function<bool()>& seen) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!seen()) {
            if (program.ended() || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    static bool holdsWorkDirectory(const std::filesystem::path& dir) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.starts_with(".pkzip-") || name.starts_with(".pkunzip-") || name.starts_with(".lharc-"))
                return true;
        }
        return false;
    }

    // Sends the signal and expects the program to end by it.
    static void stopAndExpect(Started& program, const StopCase& c) {
        ASSERT_EQ(::kill(program.pid(), c.signal), 0);
        std::string output;
        const int status = program.wait(output);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << "wait status " << status << ", expected " << c.name << "\n"
            << output;
    }

    // FILES.ZIP on D: with one member, made by Info-ZIP zip (with `method`, when given: one
    // pkunzip leaves to unzip).
    void makeZipArchive(const std::string& method = {}) {
        std::string text = "from the archive";
        if (!method.empty())
            for (int i = 0; i < 10; ++i) text += text;  // worth compressing, or zip stores it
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
                    const std::function<bool()>& midRun) {
        Started program(commandArgv(line), options);
        ASSERT_TRUE(waitWhileRunning(program, midRun));
        stopAndExpect(program, c);
    }

    // No such process, or one that has ended and waits to be reaped.
    static bool ended(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            return true;
        const std::size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() &&
               (text[close + 2] == 'Z' || text[close + 2] == 'X');
    }

    // The slow helper and its child are gone once the stand-in has ended.
    void expectHelpersEnded() {
        pid_t helper = 0, child = 0;
        std::ifstream(ready) >> helper >> child;
        ASSERT_GT(helper, 0);
        ASSERT_GT(child, 0);
        for (const pid_t pid : {helper, child}) {
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (!ended(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
            EXPECT_TRUE(ended(pid)) << "process " << pid << " still runs";
            if (!ended(pid))
                ::kill(pid, SIGKILL);
        }
        std::filesystem::remove(ready);
    }

    // The name of the `i`th member of makeManyFiles().
    static std::string manyName(unsigned i) {
        char name[32];
        std::snprintf(name, sizeof name, "d%02u/f%05u.txt", i / 1000, i);
        return name;
    }

    // D:\MANY.ZIP with `count` small files in directories of a thousand; the target E: holds a
    // file of its own and some of the members' names already (the first among them), with
    // other contents.
    void makeManyFiles(unsigned count) {
        std::vector<PythonZipMember> members;
        for (unsigned i = 0; i < count; ++i) members.push_back({manyName(i), "member " + std::to_string(i) + "\n"});
        const auto made = writePythonZip(dst / "MANY.ZIP", members, root.path());
        ASSERT_EQ(made.exitCode, 0) << made.output;
        writeFile(work / "mine.txt", "mine");
        for (unsigned i = 0; i < count; i += count / 5)
            writeFile(work / manyName(i), "the user's " + std::to_string(i));
    }

    // Puts the target back as `tree` (a snapshot) says.
    void restoreTarget(const std::map<std::string, std::string>& tree) {
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        for (const auto& [name, what] : tree) {
            if (what == "dir")
                std::filesystem::create_directories(work / name);
            else
                writeFile(work / name, what.substr(std::string("file ").size()));
        }
    }

    std::filesystem::path helpers = root / "helpers";
    std::filesystem::path ready = root / "ready";
};

TEST_F(StopSignal, PkzipEndsZipAndKeepsTheOldArchive) {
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

TEST_F(StopSignal, PkunzipEndsUnzipAndKeepsTheTarget) {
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
TEST_F(StopSignal, ASignalIgnoredAtTheStartStaysIgnored) {
    writeFile(src / "a.txt", "first");
    const std::string line = "pkzip -a -ex D:\\new ";  // Info-ZIP's work, not our writer's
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
TEST_F(StopSignal, PkunzipAskingEndsToo) {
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
TEST_F(StopSignal, LharcAddingKeepsTheOldArchive) {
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

TEST_F(StopSignal, LharcExtractingLeavesNothingInTheTarget) {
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

// A stop while the files are being placed takes back those placed so far and puts the replaced
// ones back before the program ends by the signal.
TEST_F(StopSignal, PkunzipStoppedWhilePlacingLeavesTheTargetAsItWas) {
    makeManyFiles(20000);  // placing them takes about a second
    const auto before = snapshotTree(work);
    const std::string line = "pkunzip -o -d D:\\MANY.ZIP E:\\";
    Started pkunzip(commandArgv(line), commandOptions(line));
    // The first member replaced the user's file, the second is new: placing has begun.
    ASSERT_TRUE(waitWhileRunning(pkunzip, [&] { return std::filesystem::exists(work / manyName(1)); }));
    stopAndExpect(pkunzip, kStopSignals[0]);
    EXPECT_TRUE(leftovers(work).empty());
    EXPECT_TRUE(snapshotTree(work) == before);
}

// SIGKILL at any moment, also while the files are placed or taken back after SIGTERM: the next
// run into the target finds what the killed run left and says so; the target is then as it
// was, or, when the kill came after every file was in place, holds the whole archive.
TEST_F(StopSignal, PkunzipKilledAnywhereIsTakenBackByTheNextRun) {
    makeManyFiles(5000);
    const auto before = snapshotTree(work);
    const std::string line = "pkunzip -o -d D:\\MANY.ZIP E:\\";
    // A whole run elsewhere: what a finished one leaves, and how long it takes here, to spread
    // the kills over it.
    const auto aside = root / "aside";
    std::filesystem::create_directories(aside);
    writeFile(aside / "mine.txt", "mine");
    RunOptions elsewhere = commandOptions(line);
    elsewhere.environment["TAZLE_DRIVES"] = "C=/;D=" + dst.string() + ";E=" + aside.string();
    const auto start = std::chrono::steady_clock::now();
    const auto whole = run(commandArgv(line), elsewhere);
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    const auto runTime = std::chrono::steady_clock::now() - start;
    const auto extracted = snapshotTree(aside);

    const std::string nothing = "pkunzip D:\\MANY.ZIP E:\\ NOTHING.TXT";
    constexpr int kRuns = 20;
    int placingUndone = 0;  // kills that left files placed, which the next run took back
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        // Spread past the time measured, so that runs slower than the one measured (a busy
        // machine) are also met while they place their files.
        const auto delay = runTime * 8 * (i + 1) / (5 * (kRuns + 1));
        {
            Started pkunzip(commandArgv(line), commandOptions(line));
            std::this_thread::sleep_for(delay);
            if (i % 2 == 1) {
                // Killed while it takes back, or about to.
                ::kill(pkunzip.pid(), SIGTERM);
                std::this_thread::sleep_for(delay / 8);
            }
            ::kill(pkunzip.pid(), SIGKILL);
            std::string output;
            if (!WIFSIGNALED(pkunzip.wait(output))) {
                // Done before the kill came.
                restoreTarget(before);
                continue;
            }
        }
        const bool left = holdsWorkDirectory(work);
        const bool placed = std::filesystem::exists(work / manyName(1));
        const auto next = command(nothing);
        EXPECT_EQ(next.exitCode, 1) << next.output;
        EXPECT_EQ(next.output.find("  Cleaned up: E:\\, after a run that was stopped (") != std::string::npos, left)
            << next.output;
        EXPECT_TRUE(leftovers(work).empty());
        const auto now = snapshotTree(work);
        EXPECT_TRUE(now == before || now == extracted) << next.output;
        placingUndone += placed && now == before ? 1 : 0;
        if (now != before)
            restoreTarget(before);
    }
    // Some kills came while the files were placed.
    EXPECT_GT(placingUndone, 0);
}

// The clean-up is every program's: lharc takes back what a killed pkunzip placed, pkzip removes
// what a killed lharc left beside its archive.
TEST_F(StopSignal, WhatAKilledRunLeftIsCleanedUpByTheNextProgramThere) {
    makeManyFiles(5000);
    const auto before = snapshotTree(work);
    writeFile(src / "small.txt", "small");
    ASSERT_EQ(command("lharc a D:\\small SMALL.TXT").exitCode, 0);
    {
        const std::string line = "pkunzip -o -d D:\\MANY.ZIP E:\\";
        Started pkunzip(commandArgv(line), commandOptions(line));
        ASSERT_TRUE(waitWhileRunning(pkunzip, [&] { return std::filesystem::exists(work / manyName(1)); }));
        ASSERT_EQ(::kill(pkunzip.pid(), SIGKILL), 0);
        std::string output;
        pkunzip.wait(output);
    }
    ASSERT_TRUE(std::filesystem::exists(work / manyName(1)));  // left half placed
    const auto lharc = command("lharc e D:\\small E:\\ NOTHING.TXT");
    EXPECT_NE(lharc.output.find("  Cleaned up: E:\\, after a run that was stopped ("), std::string::npos)
        << lharc.output;
    EXPECT_TRUE(leftovers(work).empty());
    EXPECT_TRUE(snapshotTree(work) == before);

    writeFile(src / "big.bin", std::string(32 << 20, '\0'));
    {
        const std::string line = "lharc a D:\\big BIG.BIN";
        Started adding(commandArgv(line), commandOptions(line));
        ASSERT_TRUE(waitWhileRunning(adding, [&] { return holdsWorkDirectory(dst); }));
        ASSERT_EQ(::kill(adding.pid(), SIGKILL), 0);
        std::string output;
        adding.wait(output);
    }
    ASSERT_TRUE(holdsWorkDirectory(dst));
    const auto pkzip = command("pkzip -a D:\\other SMALL.TXT");
    EXPECT_EQ(pkzip.exitCode, 0) << pkzip.output;
    EXPECT_NE(pkzip.output.find("  Cleaned up: D:\\, after a run that was stopped (nothing of it was in place)"),
              std::string::npos)
        << pkzip.output;
    EXPECT_TRUE(leftovers(dst).empty());
    EXPECT_FALSE(std::filesystem::exists(dst / "big.LZH"));
}

}  // namespace
}  // namespace tz::arc::test

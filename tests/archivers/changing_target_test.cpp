// The target as the programs meet it: a file another program saves there while a question waits
// is asked about before it is replaced, whichever way the extracted file waited; and members of
// one archive that need one name as a file and as a directory stop the run before anything moves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

namespace fs = std::filesystem;

class ChangingTarget : public ArchiverTest {};

// The extracted b.txt waits in memory (small), as a file without a name (large), or under a name
// (large, with too few descriptors for the unnamed ones).
struct Way {
    const char* name;
    std::size_t size;
    const char* nofile;  // the descriptor limit, or nullptr
};

struct Answering {
    const char* name;
    const char* pkunzipSwitches;  // lharc has none of them: only the cases without run it
    const char* answers;          // the first for a.txt, asked before b.txt is saved
    bool replaced;                // b.txt is the archive's at the end
    bool askedAboutB;
    int status;
};

TEST_F(ChangingTarget, AFileSavedWhileAQuestionWaitsIsAskedAbout) {
    const std::vector<Way> ways = {
        {"in memory", 100, nullptr}, {"unnamed", 70000, nullptr}, {"named", 70000, "--nofile=128:128"}};
    const std::vector<Answering> answerings = {
        {"no to b", "", "y\nn\n", false, true, 9},      {"yes to b", "", "y\ny\n", true, true, 0},
        {"all at a", "", "a\n", true, false, 0},        {"none at a", "", "none\n", false, false, 9},
        {"no answer for b", "", "y\n", false, true, 9}, {"newer only, b newer", "-n ", "y\n", false, false, 0},
    };
    for (const auto& way : ways) {
        if (way.nofile && ::access("/usr/bin/prlimit", X_OK) != 0)
            continue;
        fs::remove_all(src);
        fs::create_directories(src);
        writeFile(src / "a.txt", "archive a");
        writeFile(src / "b.txt", makeText(way.size, 7));
        setModified(src / "b.txt", 1500000000);
        for (const char* archive : {"ALL.ZIP", "ALL.LZH"}) fs::remove(work / archive);
        ASSERT_EQ(command("pkzip -a E:\\ALL a.txt b.txt").exitCode, 0);
        ASSERT_EQ(command("lharc a E:\\ALL a.txt b.txt").exitCode, 0);
        for (const auto& answering : answerings) {
            for (const std::string program : {"pkunzip", "lharc"}) {
                if (program == "lharc" && *answering.pkunzipSwitches != '\0')
                    continue;
                const std::string line = program == "pkunzip"
                                             ? "pkunzip " + std::string(answering.pkunzipSwitches) + "E:\\ALL.ZIP D:\\"
                                             : "lharc e E:\\ALL.LZH D:\\";
                const std::string what = line + " (" + way.name + ", " + answering.name + ")";
                fs::remove_all(dst);
                fs::create_directories(dst);
                writeFile(dst / "a.txt", "mine a");
                setModified(dst / "a.txt", 1000000000);  // older than the archive's

                std::vector<std::string> argv = commandArgv(line);
                if (way.nofile)
                    argv.insert(argv.begin(), {"/usr/bin/prlimit", way.nofile, "--"});
                Started started(argv, commandOptions(line, answering.answers));
                ASSERT_TRUE(started.waitForOutput("Overwrite", std::chrono::seconds(20))) << what;
                // Another program saves b.txt while the question about a.txt waits.
                writeFile(dst / "b.txt", "mine b");
                setModified(dst / "b.txt", 1600000000);
                std::string output;
                const int status = started.wait(output);
                ASSERT_TRUE(WIFEXITED(status)) << what << "\n" << output;
                EXPECT_EQ(WEXITSTATUS(status), answering.status) << what << "\n" << output;
                if (answering.replaced)
                    EXPECT_TRUE(readFile(dst / "b.txt") == readFile(src / "b.txt")) << what << "\n" << output;
                else
                    EXPECT_EQ(readFile(dst / "b.txt"), "mine b") << what << "\n" << output;
                EXPECT_EQ(output.find("b.txt exists. Overwrite") != std::string::npos, answering.askedAboutB)
                    << what << "\n"
                    << output;
                EXPECT_EQ(output.find("Extracting: D:\\b.txt") != std::string::npos, answering.replaced) << what << "\n"
                                                                                                         << output;
                EXPECT_TRUE(leftovers(dst).empty()) << what;
            }
        }
    }
}

// A file of the archive where a directory of it must go, in the orders the unpacking does not
// sort out for itself: a clear refusal, status 7, nothing extracted.
TEST_F(ChangingTarget, AFileAndADirectoryOfOneNameAreRefused) {
    struct Case {
        const char* name;
        std::vector<PythonZipMember> members;
    };
    const std::vector<Case> cases = {
        {"directory's file first", {{"A/B", "b"}, {"A", "a"}}},
        {"directory entry first", {{"A/", ""}, {"A", "a"}}},
        {"file first", {{"A", "a"}, {"A/B", "b"}}},
        {"file then directory entry", {{"A", "a"}, {"A/", ""}}},
        {"file twice", {{"A/B", "b"}, {"A", "a"}, {"A", "a2"}}},
    };
    for (const auto& c : cases) {
        const fs::path archive = work / "BOTH.ZIP";
        fs::remove(archive);
        const auto made = writePythonZip(archive, c.members, root / "scratch");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        for (const char* line : {"pkunzip E:\\BOTH.ZIP D:\\", "pkunzip -d E:\\BOTH.ZIP D:\\"}) {
            fs::remove_all(dst);
            fs::create_directories(dst);
            const auto r = command(line);
            EXPECT_EQ(r.exitCode, 7) << c.name << ": " << line << "\n" << r.output;
            EXPECT_NE(
                r.output.find("cannot extract A: a directory of the archive has that name (nothing was extracted)"),
                std::string::npos)
                << c.name << ": " << line << "\n"
                << r.output;
            EXPECT_TRUE(fs::is_empty(dst)) << c.name << ": " << line;
        }
    }
}

}  // namespace
}  // namespace tz::arc::test

// The stand-ins speak in their own words: what zip and unzip print is turned into the stand-in's
// own lines (DOS paths, the usual one-line errors, the status of the table), and a line of theirs
// is never shown as it came.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {
namespace fs = std::filesystem;

// Words of zip's and unzip's own that a stand-in's output must not hold.
const char* const kHelperWords[] = {"error:  ",   "warning:  ",  "error: ",    "Continue?", "(y/n",      "[y]es",
                                    "inflating:", "skipping:",   "zipfile",    "bad CRC",   "zip error", "zip I/O",
                                    "checkdir",   "zip warning", "(should be", "Archive:"};

void expectOwnWords(const RunResult& r, const fs::path& root, const std::string& label) {
    for (const char* words : kHelperWords)
        EXPECT_EQ(r.output.find(words), std::string::npos) << label << ": \"" << words << "\" in\n" << r.output;
    EXPECT_EQ(r.output.find(root.string()), std::string::npos) << label << ": a host path in\n" << r.output;
}

// Flips a byte in the data of member `name`, which follow its name in its local header.
void damageAfter(const fs::path& archive, const std::string& name) {
    std::string bytes = readFile(archive);
    const auto at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    bytes[at + name.size() + 40] = static_cast<char>(bytes[at + name.size() + 40] ^ 0x55);
    writeFile(archive, bytes);
}

class HelperWords : public ArchiverTest {
protected:
    void zipTree(const std::string& archive, const std::vector<std::string>& options) {
        writeFile(root / "tree/a.txt", "a");
        writeFile(root / "tree/nums.txt", makeText(60000, 4));
        std::vector<std::string> argv{"/usr/bin/zip", "-q"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {(dst / archive).string(), "a.txt", "nums.txt"});
        ASSERT_EQ(run(argv, {.directory = root / "tree"}).exitCode, 0);
    }
};

// Archives that pkunzip leaves to unzip (a damaged plain one goes there too), and how each ends.
TEST_F(HelperWords, UnzipsLinesBecomePkunzipsOwn) {
    struct Case {
        const char* label;
        std::function<void()> make;
        const char* line;
        int status;
        std::vector<std::string> said;
        std::vector<std::string> files{"mine.txt"};  // the target afterwards
    };
    const std::vector<Case> cases = {
        {"DamagedPlain",
         [&] {
             zipTree("P.ZIP", {});
             damageAfter(dst / "P.ZIP", "nums.txt");
         },
         "pkunzip D:\\P.ZIP E:\\",
         6,
         {"pkunzip: the archive is damaged: E:\\nums.txt", "(nothing was extracted)"}},
        {"DamagedScrambled",
         [&] {
             zipTree("S.ZIP", {"-P", "KEY"});
             damageAfter(dst / "S.ZIP", "nums.txt");
         },
         "pkunzip -sKEY D:\\S.ZIP E:\\",
         6,
         {"pkunzip: the archive is damaged: E:\\nums.txt", "(nothing was extracted)"}},
        {"WrongPassword",
         [&] {
             zipTree("W.ZIP", {"-P", "KEY"});
         },
         "pkunzip -sLOCK D:\\W.ZIP E:\\",
         4,
         {"pkunzip: wrong password for the scrambled files (nothing was extracted)"}},
        {"Unsupported",
         [&] {
             const auto made =
                 writePythonZip(dst / "L.ZIP", {{"a.txt", "A"}, {"b.txt", makeText(5000, 2), "lzma"}}, root.path());
             ASSERT_EQ(made.exitCode, 0) << made.output;
         },
         "pkunzip D:\\L.ZIP E:\\",
         6,
         {"pkunzip: unsupported compression or scrambling: E:\\b.txt", "(nothing was extracted)"}},
        {"Empty",
         [&] {
             const auto made = writePythonZip(dst / "N.ZIP", {}, root.path());
             ASSERT_EQ(made.exitCode, 0) << made.output;
         },
         "pkunzip D:\\N.ZIP E:\\",
         1,
         {"pkunzip: warning: the archive holds no files", "Done: 0 file(s) extracted"}},
        // unzip notes the absolute path it makes relative: nothing to tell, nothing counted
        {"OddNames",
         [&] {
             const auto made =
                 writePythonZip(dst / "O.ZIP", {{"/abs/x.txt", "X"}, {"caf\xc3\xa9.txt", "C"}}, root.path());
             ASSERT_EQ(made.exitCode, 0) << made.output;
         },
         "pkunzip -d D:\\O.ZIP E:\\",
         0,
         {"  Extracting: E:\\abs\\x.txt\n", "Done: 2 file(s) extracted"},
         {"abs/x.txt", "caf\xc3\xa9.txt", "mine.txt"}},
    };
    for (const auto& c : cases) {
        c.make();
        writeFile(work / "mine.txt", "mine");
        const auto r = command(c.line);
        EXPECT_EQ(r.exitCode, c.status) << c.label << "\n" << r.output;
        for (const auto& s : c.said)
            EXPECT_NE(r.output.find(s), std::string::npos) << c.label << ": no \"" << s << "\" in\n" << r.output;
        expectOwnWords(r, root.path(), c.label);
        EXPECT_EQ(r.output.find("more message"), std::string::npos) << c.label << "\n" << r.output;
        EXPECT_EQ(listFiles(work), c.files) << c.label;
        EXPECT_TRUE(leftovers(work).empty()) << c.label;
        fs::remove_all(work);
        fs::create_directories(work);
    }
}

// A scrambled archive whose names come out twice: unzip is told to overwrite and has no input, so
// it never waits on a question; pkunzip asks its own, in its own words.
TEST_F(HelperWords, UnzipNeverWaitsOnAQuestion) {
    const auto made =
        writePythonZip(dst / "T.ZIP", {{"a.txt", "first"}, {"a.txt", "second"}, {"b\\c.txt", "odd"}}, root.path());
    ASSERT_EQ(made.exitCode, 0) << made.output;
    writeFile(work / "a.txt", "mine");
    const auto r = command("pkunzip D:\\T.ZIP E:\\", "n\n");
    EXPECT_EQ(r.exitCode, 9) << r.output;
    EXPECT_NE(r.output.find("E:\\a.txt exists. Overwrite (yes/no/all/none)?"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(work / "a.txt"), "mine");
    expectOwnWords(r, root.path(), "twice");
}

// A line unzip is not known to print is counted, not shown: it might name the work directory or
// hold what the user's terminal takes as controls.
TEST_F(HelperWords, AnUnknownLineOfUnzipsIsCounted) {
    zipTree("U.ZIP", {"-P", "KEY"});
    const auto helpers = root / "helpers";
    writeFile(helpers / "unzip", "#!/bin/sh\necho \"surprise in $PWD \\033[2J\"\nexec /usr/bin/unzip \"$@\"\n");
    fs::permissions(helpers / "unzip", fs::perms::owner_all);
    const std::string line = "pkunzip -sKEY D:\\U.ZIP E:\\";
    RunOptions options = commandOptions(line);
    const char* path = std::getenv("PATH");
    options.environment["PATH"] = helpers.string() + ":" + (path ? path : "/usr/bin:/bin");
    const auto r = run(commandArgv(line), options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("pkunzip: warning: unzip gave 1 more message(s), not shown"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("surprise"), std::string::npos) << r.output;
    expectOwnWords(r, root.path(), "unknown");
    EXPECT_EQ(listFiles(work), (std::vector<std::string>{"a.txt", "nums.txt"}));
}

}  // namespace
}  // namespace tz::arc::test

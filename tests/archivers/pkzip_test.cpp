/*
 * Runs the pkzip program on files written to src and judges the archives in dst, the D: drive,
 * with Info-ZIP's unzip, so an independent reader confirms what was stored. A test writes its
 * files, sets their times where dates matter, runs a command and then tests, lists or unpacks the
 * result. Failing commands are checked for their status and message, and for leaving no new
 * archive or keeping the old one unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>
#include <tuple>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

// The helpers record failures with EXPECT and return normally, so a test continues after a bad
// archive and its later checks still run.
class Pkzip : public ArchiverTest {
protected:
    // Unzips with Info-ZIP into a fresh directory and gives it.
    std::filesystem::path unzipped(const std::filesystem::path& archive, const std::string& password = "")
    {
        // The counter gives unzipped1, unzipped2 and so on. In a shared directory, files from an
        // earlier call could hide a missing member, and unzip would ask before overwriting them.
        const auto out = root / ("unzipped" + std::to_string(++unzips_));
        std::vector<std::string> argv{"/usr/bin/unzip", "-q"};
        // Without -P unzip would ask for the password of a scrambled archive, so it is passed
        // whenever there is one.
        if (!password.empty()) {
            argv.push_back("-P");
            argv.push_back(password);
        }
        argv.push_back(archive.string());
        argv.push_back("-d");
        argv.push_back(out.string());
        const auto r = run(argv);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return out;
    }

    // unzip -t unpacks the members in memory and compares their checksums, without writing files.
    void expectTested(const std::filesystem::path& archive, const std::string& password = "")
    {
        std::vector<std::string> argv{"/usr/bin/unzip", "-t"};
        if (!password.empty()) {
            argv.push_back("-P");
            argv.push_back(password);
        }
        argv.push_back(archive.string());
        const auto r = run(argv);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("No errors detected"), std::string::npos) << r.output;
    }

    // gtest builds a new fixture object for each test, so the count starts at 0 every time.
    int unzips_ = 0;
};

TEST_F(Pkzip, FirstFrontEndExampleTakesTheIncludedAndSkipsTheExcluded)
{
    writeFile(src / "LETTER.TXT", "Dear reader.\n");
    // In lower case on purpose: MEMO.TXT in the command must find it, and the archive must keep
    // the name as it is on disk.
    writeFile(src / "memo.txt", "Memo in lower case.\n");
    writeFile(src / "OLD.DOC", "old");
    writeFile(src / "TEMP.BAK", "temp");
    writeFile(src / "other.txt", "not asked for");
    setModified(src / "LETTER.TXT", 1500000000);
    setModified(src / "memo.txt", 1600000000);
    // pkzip does not create missing directories; it ends with status 7 if the archive's directory
    // does not exist.
    std::filesystem::create_directories(dst / "ARCHIVE");

    const auto r = command("pkzip -p -i -o -ex -xOLD.DOC -xTEMP.BAK D:\\ARCHIVE\\BACKUP LETTER.TXT MEMO.TXT  ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto archive = dst / "ARCHIVE" / "BACKUP.ZIP";  // ".ZIP" added to a name without extension
    expectTested(archive);
    const auto out = unzipped(archive);
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"LETTER.TXT", "memo.txt"}));
    EXPECT_EQ(readFile(out / "LETTER.TXT"), "Dear reader.\n");
    EXPECT_EQ(readFile(out / "memo.txt"), "Memo in lower case.\n");
    EXPECT_EQ(modifiedOf(archive), 1600000000);  // -o: the date of the latest file
    EXPECT_TRUE(leftovers(dst).empty());
}

TEST_F(Pkzip, SecondFrontEndExampleWithAndWithoutPassword)
{
    const std::string big = makeText(3 << 20, 7);
    writeFile(src / "big.txt", big);
    writeFile(src / "noise.bin", makeRandom(100000, 8));
    // The command has no -r, so this file must be absent from the listing below.
    writeFile(src / "sub/not-taken.txt", "no recursion");

    auto r = command("pkzip -a -k D:\\tmp ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectTested(dst / "tmp.ZIP");
    auto out = unzipped(dst / "tmp.ZIP");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"big.txt", "noise.bin"}));
    // EXPECT_TRUE on a comparison, because EXPECT_EQ would print both texts of 3 MiB on a failure.
    EXPECT_TRUE(readFile(out / "big.txt") == big);
    EXPECT_TRUE(readFile(out / "noise.bin") == readFile(src / "noise.bin"));

    r = command("pkzip -a -k -sSECRET D:\\locked ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("SECRET"), std::string::npos) << r.output;
    const auto archive = dst / "locked.ZIP";
    // unzip itself must refuse the archive, which shows that the data are really scrambled. Giving
    // -P in both runs keeps unzip from waiting for a password.
    const auto noPassword = run({"/usr/bin/unzip", "-P", "", "-t", archive.string()});
    EXPECT_NE(noPassword.exitCode, 0) << "readable without the password: " << noPassword.output;
    const auto wrong = run({"/usr/bin/unzip", "-P", "WRONG", "-t", archive.string()});
    EXPECT_NE(wrong.exitCode, 0) << wrong.output;
    expectTested(archive, "SECRET");
    out = unzipped(archive, "SECRET");
    EXPECT_TRUE(readFile(out / "big.txt") == big);
}

TEST_F(Pkzip, DateModes)
{
    writeFile(src / "a.txt", "a");
    setModified(src / "a.txt", 1400000000);
    ASSERT_EQ(command("pkzip -a D:\\kept ").exitCode, 0);
    ASSERT_EQ(command("pkzip -a D:\\today ").exitCode, 0);
    // Both archives are set back to the same old date, so any difference after the next runs comes
    // from -k.
    setModified(dst / "kept.ZIP", 1300000000);
    setModified(dst / "today.ZIP", 1300000000);
    // A new file gives both runs something to add; the date kept below is then that of a rewritten
    // archive and not of one left alone.
    writeFile(src / "b.txt", "b");

    ASSERT_EQ(command("pkzip -a -k D:\\kept ").exitCode, 0);
    EXPECT_EQ(modifiedOf(dst / "kept.ZIP"), 1300000000);  // -k: the archive's own date stays
    ASSERT_EQ(command("pkzip -a D:\\today ").exitCode, 0);
    // Allows ten minutes between the run and the check, while the old date of 1300000000 lies far
    // below the limit.
    EXPECT_GE(modifiedOf(dst / "today.ZIP"), std::time(nullptr) - 600);
}

TEST_F(Pkzip, UpdateAndAddChangedLeaveTheRightMembers)
{
    writeFile(src / "newer.txt", "version 1");
    writeFile(src / "same.txt", "unchanged");
    writeFile(src / "older.txt", "stored copy");
    // Times are set after writing, since writing a file renews its time. All three members start
    // with the same date.
    for (const char* name : {"newer.txt", "same.txt", "older.txt"})
        setModified(src / name, 1500000000);
    ASSERT_EQ(command("pkzip -a D:\\up ").exitCode, 0);
    // Copied before the files change, so that -u and -i are tried on the same starting archive.
    std::filesystem::copy_file(dst / "up.ZIP", dst / "changed.ZIP");

    // From here newer.txt is 1000 seconds later than its stored copy, older.txt is earlier and has
    // other contents, added.txt is not stored yet, and same.txt is untouched.
    writeFile(src / "newer.txt", "version 2");
    setModified(src / "newer.txt", 1500001000);
    writeFile(src / "older.txt", "an older copy, longer");
    setModified(src / "older.txt", 1400000000);
    writeFile(src / "added.txt", "new file");

    auto r = command("pkzip -u D:\\up ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto out = unzipped(dst / "up.ZIP");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"added.txt", "newer.txt", "older.txt", "same.txt"}));
    EXPECT_EQ(readFile(out / "newer.txt"), "version 2");
    EXPECT_EQ(readFile(out / "older.txt"), "stored copy");  // -u keeps the newer stored copy
    EXPECT_EQ(readFile(out / "same.txt"), "unchanged");

    r = command("pkzip -i D:\\changed ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    out = unzipped(dst / "changed.ZIP");
    EXPECT_EQ(readFile(out / "newer.txt"), "version 2");
    EXPECT_EQ(readFile(out / "older.txt"), "an older copy, longer");  // -i takes any change
    EXPECT_EQ(readFile(out / "added.txt"), "new file");

    // After the first -u nothing on disk is newer than its member. The older.txt on disk still
    // differs from the stored one, but -u goes by date, so the run ends with status 1.
    r = command("pkzip -u D:\\up ");
    EXPECT_EQ(r.exitCode, 1) << r.output;  // everything up to date
    EXPECT_NE(r.output.find("nothing to do"), std::string::npos) << r.output;
}

TEST_F(Pkzip, RecursionStoresPathsOnlyWithDashP)
{
    writeFile(src / "top.txt", "top");
    writeFile(src / "sub/inner.txt", "inner");
    writeFile(src / "sub/deeper/inner2.txt", "inner2");
    ASSERT_EQ(command("pkzip -r -p D:\\tree ").exitCode, 0);
    EXPECT_EQ(listFiles(unzipped(dst / "tree.ZIP")),
              (std::vector<std::string>{"sub/deeper/inner2.txt", "sub/inner.txt", "top.txt"}));
    ASSERT_EQ(command("pkzip -r D:\\flat ").exitCode, 0);
    EXPECT_EQ(listFiles(unzipped(dst / "flat.ZIP")), (std::vector<std::string>{"inner.txt", "inner2.txt", "top.txt"}));

    // Without -p both files would be stored as "top.txt". pkzip refuses the whole command instead
    // of dropping one of them, and writes no archive.
    writeFile(src / "sub/top.txt", "a second top.txt");
    const auto r = command("pkzip -r D:\\clash ");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("use -p"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dst / "clash.ZIP"));
}

TEST_F(Pkzip, FailuresEndWithTheirStatusAndLeaveNoArchive)
{
    writeFile(src / "a.txt", "a");
    writeFile(dst / "broken.ZIP", "this is not a zip archive at all, not even close");
    struct Case {
        const char* line;
        int status;
        const char* message;
        const char* archive;  // must not exist afterwards (nullptr: nothing to check)
    };
    // Status 2 marks a command that cannot be right, 7 a missing directory and 1 a valid command
    // that matches no file.
    const std::vector<Case> cases = {
        {"pkzip -q D:\\bad ", 2, "unknown switch -q", "bad.ZIP"},
        {"pkzip -a -u D:\\bad ", 2, "conflicts", "bad.ZIP"},
        {"pkzip -a ", 2, "no archive named", nullptr},
        {"pkzip -a D:\\*.ZIP ", 2, "no wildcards", nullptr},
        {"pkzip -a D:\\ ", 2, "no archive name", nullptr},
        {"pkzip -a D:\\NOSUCH\\tmp ", 7, "cannot find the directory", nullptr},
        {"pkzip -a D:\\none nothing.* ", 1, "nothing to do", "none.ZIP"},
        {"pkzip -a C:\\ ", 2, "no archive name", nullptr},
    };
    for (const auto& c : cases) {
        const auto r = command(c.line);
        EXPECT_EQ(r.exitCode, c.status) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.line << "\n" << r.output;
        if (c.archive) {
            EXPECT_FALSE(std::filesystem::exists(dst / c.archive)) << c.line;
        }
    }
    // An existing file that is no archive gives status 6 and must keep its contents byte for byte;
    // it is not replaced by a new archive.
    const auto r = command("pkzip -a D:\\broken ");
    EXPECT_EQ(r.exitCode, 6) << r.output;
    EXPECT_EQ(readFile(dst / "broken.ZIP"), "this is not a zip archive at all, not even close");
    EXPECT_TRUE(leftovers(dst).empty());
}

// Every chosen name reaches zip exactly, whatever it holds, and nothing else does: not a part
// of a name cut at a line break, not what a name read as a wildcard or a switch would bring in.
TEST_F(Pkzip, NamesReachZipExactly)
{
    const std::vector<std::string> chosen = {
        "x\nsub/f.txt", "a\nb.txt", "c\rd.txt",                                 // line breaks
        "-v.txt", "--.txt", "@list.txt",                                        // switches, lists
        "*.txt", "?.txt", "[ab].txt", "dir*/[x]?.txt", "back\\slash.txt",       // wildcards, escapes
        " lead.txt", "trail .txt", "two  blanks.txt", "\xff\xfe.txt"};          // blanks, no UTF-8
    // Each file contains its own full name, so a member stored under the wrong name shows up when
    // its contents are compared.
    for (const auto& name : chosen)
        writeFile(src / name, "chosen: " + name);
    writeFile(src / "x", "never chosen");      // the first line of "x\nsub/f.txt"
    writeFile(src / "a.txt", "never chosen");  // excluded; "?.txt" or "[ab].txt" as wildcards would match it

    struct Case {
        const char* line;
        const char* archive;
        bool paths;
    };
    // The same names are packed with and without paths. *.TXT selects them regardless of case, x
    // does not match it, and -xA.TXT removes a.txt.
    for (const Case& c : {Case{"pkzip -r -p -xA.TXT D:\\names *.TXT", "names.ZIP", true},
                          Case{"pkzip -r -xA.TXT D:\\flat *.TXT", "flat.ZIP", false}}) {
        SCOPED_TRACE(c.line);
        const auto r = command(c.line);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> expected;
        for (const auto& name : chosen)
            expected.push_back(c.paths ? name : name.substr(name.rfind('/') + 1));
        // listFiles gives its names sorted, so the expected ones must be sorted too.
        std::sort(expected.begin(), expected.end());

        // unzip -^ writes the names as stored, control characters and all.
        const auto out = root / (std::string("out-") + c.archive);
        const auto x = run({"/usr/bin/unzip", "-q", "-^", (dst / c.archive).string(), "-d", out.string()});
        ASSERT_EQ(x.exitCode, 0) << x.output;
        EXPECT_EQ(listFiles(out), expected);
        for (const auto& name : chosen)
            EXPECT_EQ(readFile(out / (c.paths ? name : name.substr(name.rfind('/') + 1))), "chosen: " + name);
        // -Z1 prints one line per member. The count matches only if a line break inside a name is
        // not printed as one, and an extra member from a cut name would raise it.
        const auto listing = run({"/usr/bin/unzip", "-Z1", (dst / c.archive).string()});
        EXPECT_EQ(std::count(listing.output.begin(), listing.output.end(), '\n'),
                  static_cast<std::ptrdiff_t>(chosen.size()))
            << listing.output;
    }
    EXPECT_TRUE(leftovers(dst).empty());
}

// More names than one zip run may take as arguments: zip runs again on the new archive until
// every name is in.
TEST_F(Pkzip, NamesBeyondTheArgumentLimitAllArrive)
{
    // Levels 0 to 9 add 242 characters each and levels 10 to 14 add 243, which makes 3635. Each
    // part stays under the usual limit of 255 for one name, and the whole path under 4096 as long
    // as src itself is short.
    std::string deep;
    for (int level = 0; level < 15; ++level)
        deep += std::string(240, 'd') + std::to_string(level) + "/";
    constexpr int kFiles = 450;  // about 1.6 MiB of names: a run takes at most 1 MiB
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        expected.push_back(deep + "f" + std::to_string(i) + ".txt");
        writeFile(src / expected.back(), std::to_string(i));
    }
    // Sorted as text, so f10.txt comes before f2.txt, unlike the order in which the files were
    // written.
    std::sort(expected.begin(), expected.end());

    // Scrambled too: each run takes the password over its own terminal.
    for (const auto& [line, archive, password] : {std::tuple{"pkzip -r -p D:\\deep ", "deep.ZIP", ""},
                                                  std::tuple{"pkzip -r -p -sKEY D:\\locked ", "locked.ZIP", "KEY"}}) {
        SCOPED_TRACE(line);
        const auto r = command(line);
        // Shows the last 2000 characters at most. The min keeps the start position from going
        // below zero when the output is shorter.
        ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 2000));
        const auto listing = run({"/usr/bin/unzip", "-Z1", (dst / archive).string()});
        std::vector<std::string> stored;
        std::istringstream lines(listing.output);
        // Reading by lines is enough here, as none of these names contains a line break.
        for (std::string name; std::getline(lines, name);)
            stored.push_back(name);
        std::sort(stored.begin(), stored.end());
        // Prints the two counts on a failure and not the lists, which hold about 1.6 MiB of names
        // each.
        EXPECT_TRUE(stored == expected) << stored.size() << " names stored of " << expected.size();
        expectTested(dst / archive, password);
    }
}

TEST_F(Pkzip, ARunByHandTakesItsArguments)
{
    writeFile(src / "a.txt", "by hand");
    // The command line variable gets no value, so the switches and the archive can only come from
    // the arguments. The drives are still needed to find D:, and the working directory supplies
    // a.txt.
    RunOptions options;
    options.directory = src;
    options.environment = {{"TAZLE_COMMAND_LINE", std::nullopt}, {"TAZLE_DRIVES", drives()}};
    const auto r = runArchiver("pkzip", {"-a", "D:\\HAND"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readFile(unzipped(dst / "HAND.ZIP") / "a.txt"), "by hand");
}

}  // namespace
}  // namespace tz::arc::test

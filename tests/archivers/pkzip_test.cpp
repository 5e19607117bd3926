#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>
#include <tuple>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

class Pkzip : public ArchiverTest {
protected:
    // Unzips with Info-ZIP into a fresh directory and gives it.
    std::filesystem::path unzipped(const std::filesystem::path& archive, const std::string& password = "") {
        const auto out = root / ("unzipped" + std::to_string(++unzips_));
        std::vector<std::string> argv{"/usr/bin/unzip", "-q"};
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

    void expectTested(const std::filesystem::path& archive, const std::string& password = "") {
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

TEST_F(Pkzip, FirstFrontEndExampleTakesTheIncludedAndSkipsTheExcluded) {
    writeFile(src / "LETTER.TXT", "Dear reader.\n");
    writeFile(src / "memo.txt", "Memo in lower case.\n");
    writeFile(src / "OLD.DOC", "old");
    writeFile(src / "TEMP.BAK", "temp");
    writeFile(src / "other.txt", "not asked for");
    setModified(src / "LETTER.TXT", 1500000000);
    setModified(src / "memo.txt", 1600000000);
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

TEST_F(Pkzip, SecondFrontEndExampleWithAndWithoutPassword) {
    const std::string big = makeText(3 << 20, 7);
    writeFile(src / "big.txt", big);
    writeFile(src / "noise.bin", makeRandom(100000, 8));
    writeFile(src / "sub/not-taken.txt", "no recursion");

    auto r = command("pkzip -a -k D:\\tmp ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectTested(dst / "tmp.ZIP");
    auto out = unzipped(dst / "tmp.ZIP");
    EXPECT_EQ(listFiles(out), (std::vector<std::string>{"big.txt", "noise.bin"}));
    EXPECT_TRUE(readFile(out / "big.txt") == big);
    EXPECT_TRUE(readFile(out / "noise.bin") == readFile(src / "noise.bin"));

    r = command("pkzip -a -k -sSECRET D:\\locked ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("SECRET"), std::string::npos) << r.output;
    const auto archive = dst / "locked.ZIP";
    const auto noPassword = run({"/usr/bin/unzip", "-P", "", "-t", archive.string()});
    EXPECT_NE(noPassword.exitCode, 0) << "readable without the password: " << noPassword.output;
    const auto wrong = run({"/usr/bin/unzip", "-P", "WRONG", "-t", archive.string()});
    EXPECT_NE(wrong.exitCode, 0) << wrong.output;
    expectTested(archive, "SECRET");
    out = unzipped(archive, "SECRET");
    EXPECT_TRUE(readFile(out / "big.txt") == big);
}

// Python's zipfile lists each member of both archives the way Info-ZIP writes its fields
// (name, time, versions, flags, attributes, extra fields, method where the data is worth
// compressing) and checks every CRC; it prints the lists, then a line per archive of problems.
constexpr char kZipFields[] = R"(
import sys, zipfile
for path in sys.argv[1:]:
    z = zipfile.ZipFile(path)
    for i in z.infolist():
        print(i.filename, i.date_time, i.create_system, i.create_version, i.extract_version, i.flag_bits,
              i.internal_attr, hex(i.external_attr), i.extra.hex(), i.compress_type if i.file_size > 32768 else '')
    print('bad:', z.testzip())
)";

// A new archive without a password is made by our own writer (members compressed on the cores
// and written in order); it has the fields zip gives, every reader takes it, and it is no more
// than 0.5% larger than zip -6's.
TEST_F(Pkzip, ANewArchiveIsWhatZipWouldWrite) {
    writeFile(src / "LETTER.TXT", "Dear reader.\n");
    writeFile(src / "empty", "");
    writeFile(src / "noise.bin", makeRandom(20000, 3));
    writeFile(src / "more noise.bin", makeRandom(300000, 4));
    writeFile(src / "A rather long name for a file.txt", makeText(200000, 5));
    for (int i = 0; i < 30; ++i)
        writeFile(src / ("sub dir/deeper/part" + std::to_string(i) + ".txt"), makeText(3000 + 977 * i, i));
    std::filesystem::permissions(src / "LETTER.TXT", std::filesystem::perms::owner_read);
    setModified(src / "noise.bin", 1500000001);

    struct Case {
        const char* line;
        const char* archive;
        std::vector<std::string> zipArgs;  // the same run by zip
    };
    const std::vector<Case> cases = {
        {"pkzip -a D:\\FLAT ", "FLAT.ZIP", {"-j"}},
        {"pkzip -a -p -r D:\\TREE ", "TREE.ZIP", {}},
    };
    for (const auto& c : cases) {
        const auto r = command(c.line);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("    adding: ARATHE~1.TXT (\"A rather long name for a file.txt\") (deflated 76%)"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("    adding: noise.bin (stored 0%)"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("    adding: MORENO~1.BIN (\"more noise.bin\") (deflated 0%)"), std::string::npos)
            << r.output;
        const auto ours = dst / c.archive;

        // zip itself, on the names in our order.
        const auto listed = run({"/usr/bin/unzip", "-Z1", ours.string()});
        std::vector<std::string> names;
        std::istringstream lines(listed.output);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                names.push_back(std::filesystem::exists(src / line) ? line : "sub dir/deeper/" + line);
        ASSERT_EQ(names.size(), std::string(c.archive) == "TREE.ZIP" ? 35u : 5u) << listed.output;
        const auto theirs = root / "zip.zip";
        std::filesystem::remove(theirs);
        std::vector<std::string> argv{"/usr/bin/zip", "-q", "-nw"};
        argv.insert(argv.end(), c.zipArgs.begin(), c.zipArgs.end());
        argv.push_back(theirs.string());
        argv.push_back("--");
        argv.insert(argv.end(), names.begin(), names.end());
        ASSERT_EQ(run(argv, {.directory = src}).exitCode, 0);

        const auto fields = run({"/usr/bin/python3", "-c", kZipFields, ours.string(), theirs.string()});
        ASSERT_EQ(fields.exitCode, 0) << fields.output;
        const std::size_t half = fields.output.find("bad: None\n");
        ASSERT_NE(half, std::string::npos) << fields.output;
        EXPECT_EQ(fields.output.substr(0, half + 10), fields.output.substr(half + 10)) << fields.output;
        EXPECT_LE(std::filesystem::file_size(ours), std::filesystem::file_size(theirs) * 1005 / 1000);

        const auto tested = run({"/usr/bin/unzip", "-t", ours.string()});
        EXPECT_EQ(tested.exitCode, 0) << tested.output;
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        const std::string extract = std::string("pkunzip -d D:\\") + c.archive + " E:\\";
        const auto x = command(extract);
        ASSERT_EQ(x.exitCode, 0) << x.output;
        const auto out = unzipped(ours);
        EXPECT_EQ(snapshotTree(out), snapshotTree(work));
        for (const auto& name : names)
            EXPECT_TRUE(readFile(src / name) ==
                        readFile(work / (std::string(c.archive) == "TREE.ZIP"
                                             ? name
                                             : std::filesystem::path(name).filename().string())))
                << name;
    }
}

TEST_F(Pkzip, DateModes) {
    writeFile(src / "a.txt", "a");
    setModified(src / "a.txt", 1400000000);
    ASSERT_EQ(command("pkzip -a D:\\kept ").exitCode, 0);
    ASSERT_EQ(command("pkzip -a D:\\today ").exitCode, 0);
    setModified(dst / "kept.ZIP", 1300000000);
    setModified(dst / "today.ZIP", 1300000000);
    writeFile(src / "b.txt", "b");

    ASSERT_EQ(command("pkzip -a -k D:\\kept ").exitCode, 0);
    EXPECT_EQ(modifiedOf(dst / "kept.ZIP"), 1300000000);  // -k: the archive's own date stays
    ASSERT_EQ(command("pkzip -a D:\\today ").exitCode, 0);
    EXPECT_GE(modifiedOf(dst / "today.ZIP"), std::time(nullptr) - 600);
}

TEST_F(Pkzip, UpdateAndAddChangedLeaveTheRightMembers) {
    writeFile(src / "newer.txt", "version 1");
    writeFile(src / "same.txt", "unchanged");
    writeFile(src / "older.txt", "stored copy");
    for (const char* name : {"newer.txt", "same.txt", "older.txt"}) setModified(src / name, 1500000000);
    ASSERT_EQ(command("pkzip -a D:\\up ").exitCode, 0);
    std::filesystem::copy_file(dst / "up.ZIP", dst / "changed.ZIP");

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

    r = command("pkzip -u D:\\up ");
    EXPECT_EQ(r.exitCode, 1) << r.output;  // everything up to date
    EXPECT_NE(r.output.find("nothing to do"), std::string::npos) << r.output;
}

TEST_F(Pkzip, RecursionStoresPathsOnlyWithDashP) {
    writeFile(src / "top.txt", "top");
    writeFile(src / "sub/inner.txt", "inner");
    writeFile(src / "sub/deeper/inner2.txt", "inner2");
    ASSERT_EQ(command("pkzip -r -p D:\\tree ").exitCode, 0);
    EXPECT_EQ(listFiles(unzipped(dst / "tree.ZIP")),
              (std::vector<std::string>{"sub/deeper/inner2.txt", "sub/inner.txt", "top.txt"}));
    ASSERT_EQ(command("pkzip -r D:\\flat ").exitCode, 0);
    EXPECT_EQ(listFiles(unzipped(dst / "flat.ZIP")), (std::vector<std::string>{"inner.txt", "inner2.txt", "top.txt"}));

    writeFile(src / "sub/top.txt", "a second top.txt");
    const auto r = command("pkzip -r D:\\clash ");
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("use -p"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dst / "clash.ZIP"));
}

TEST_F(Pkzip, FailuresEndWithTheirStatusAndLeaveNoArchive) {
    writeFile(src / "a.txt", "a");
    writeFile(dst / "broken.ZIP", "this is not a zip archive at all, not even close");
    struct Case {
        const char* line;
        int status;
        const char* message;
        const char* archive;  // must not exist afterwards (nullptr: nothing to check)
    };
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
    const auto r = command("pkzip -a D:\\broken ");
    EXPECT_EQ(r.exitCode, 6) << r.output;
    EXPECT_EQ(readFile(dst / "broken.ZIP"), "this is not a zip archive at all, not even close");
    EXPECT_TRUE(leftovers(dst).empty());
}

// Every chosen name reaches zip exactly, whatever it holds, and nothing else does: not a part
// of a name cut at a line break, not what a name read as a wildcard or a switch would bring in.
TEST_F(Pkzip, NamesReachZipExactly) {
    const std::vector<std::string> chosen = {
        "x\nsub/f.txt", "a\nb.txt",   "c\rd.txt",                                             // line breaks
        "-v.txt",       "--.txt",     "@list.txt",                                            // switches, lists
        "*.txt",        "?.txt",      "[ab].txt",        "dir*/[x]?.txt", "back\\slash.txt",  // wildcards, escapes
        " lead.txt",    "trail .txt", "two  blanks.txt", "\xff\xfe.txt"};                     // blanks, no UTF-8
    for (const auto& name : chosen) writeFile(src / name, "chosen: " + name);
    writeFile(src / "x", "never chosen");      // the first line of "x\nsub/f.txt"
    writeFile(src / "a.txt", "never chosen");  // excluded; "?.txt" or "[ab].txt" as wildcards would match it

    struct Case {
        const char* line;
        const char* archive;
        bool paths;
    };
    for (const Case& c : {Case{"pkzip -r -p -xA.TXT D:\\names *.TXT", "names.ZIP", true},
                          Case{"pkzip -r -xA.TXT D:\\flat *.TXT", "flat.ZIP", false}}) {
        SCOPED_TRACE(c.line);
        const auto r = command(c.line);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> expected;
        for (const auto& name : chosen) expected.push_back(c.paths ? name : name.substr(name.rfind('/') + 1));
        std::sort(expected.begin(), expected.end());

        // unzip -^ writes the names as stored, control characters and all.
        const auto out = root / (std::string("out-") + c.archive);
        const auto x = run({"/usr/bin/unzip", "-q", "-^", (dst / c.archive).string(), "-d", out.string()});
        ASSERT_EQ(x.exitCode, 0) << x.output;
        EXPECT_EQ(listFiles(out), expected);
        for (const auto& name : chosen)
            EXPECT_EQ(readFile(out / (c.paths ? name : name.substr(name.rfind('/') + 1))), "chosen: " + name);
        const auto listing = run({"/usr/bin/unzip", "-Z1", (dst / c.archive).string()});
        EXPECT_EQ(std::count(listing.output.begin(), listing.output.end(), '\n'),
                  static_cast<std::ptrdiff_t>(chosen.size()))
            << listing.output;
    }
    EXPECT_TRUE(leftovers(dst).empty());
}

// More names than one zip run may take as arguments: zip runs again on the new archive until
// every name is in.
TEST_F(Pkzip, NamesBeyondTheArgumentLimitAllArrive) {
    std::string deep;
    for (int level = 0; level < 15; ++level) deep += std::string(240, 'd') + std::to_string(level) + "/";
    constexpr int kFiles = 450;  // about 1.6 MiB of names: a run takes at most 1 MiB
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        expected.push_back(deep + "f" + std::to_string(i) + ".txt");
        writeFile(src / expected.back(), std::to_string(i));
    }
    std::sort(expected.begin(), expected.end());

    // Scrambled too: each run takes the password over its own terminal.
    for (const auto& [line, archive, password] : {std::tuple{"pkzip -r -p D:\\deep ", "deep.ZIP", ""},
                                                  std::tuple{"pkzip -r -p -sKEY D:\\locked ", "locked.ZIP", "KEY"}}) {
        SCOPED_TRACE(line);
        const auto r = command(line);
        ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() - std::min<std::size_t>(r.output.size(), 2000));
        const auto listing = run({"/usr/bin/unzip", "-Z1", (dst / archive).string()});
        std::vector<std::string> stored;
        std::istringstream lines(listing.output);
        for (std::string name; std::getline(lines, name);) stored.push_back(name);
        std::sort(stored.begin(), stored.end());
        EXPECT_TRUE(stored == expected) << stored.size() << " names stored of " << expected.size();
        expectTested(dst / archive, password);
    }
}

TEST_F(Pkzip, ARunByHandTakesItsArguments) {
    writeFile(src / "a.txt", "by hand");
    RunOptions options;
    options.directory = src;
    options.environment = {{"TAZLE_COMMAND_LINE", std::nullopt}, {"TAZLE_DRIVES", drives()}};
    const auto r = runArchiver("pkzip", {"-a", "D:\\HAND"}, options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readFile(unzipped(dst / "HAND.ZIP") / "a.txt"), "by hand");
}

}  // namespace
}  // namespace tz::arc::test

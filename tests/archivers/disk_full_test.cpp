// A full disk ends each stand-in with status 5 and leaves no partial archive or file behind;
// an archive that was there stays as it was. The disk is a 64 KiB tmpfs in a mount namespace
// of the test's own (skipped where such namespaces are not allowed).
#include <gtest/gtest.h>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

class DiskFull : public ArchiverTest {
protected:
    void SetUp() override {
        const auto probe = run({"/usr/bin/unshare", "-Urm", "/bin/true"});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no user and mount namespaces here: " << probe.output;
        writeFile(src / "noise.bin", makeRandom(400000, 9));  // does not compress
    }

    // Runs the line with D: (dst) on the small disk; gives the output with its LEFT lines.
    RunResult onSmallDisk(const std::string& line, const std::vector<std::filesystem::path>& seeds = {},
                          const std::string& input = "", const std::filesystem::path& mountPoint = {},
                          bool readOnly = false) {
        std::vector<std::string> argv{"/usr/bin/unshare", "-Urm", TMPFS_RUN,
                                      (mountPoint.empty() ? dst : mountPoint).string(), "64"};
        for (const auto& s : seeds) {
            argv.push_back("--seed");
            argv.push_back(s.string());
        }
        if (readOnly)
            argv.push_back("--read-only");
        argv.push_back("--");
        auto words = splitAtBlanks(line);
        argv.push_back(binDir() + "/" + words.front());
        argv.insert(argv.end(), words.begin() + 1, words.end());
        RunOptions options;
        options.directory = src;
        options.environment = {{"TAZLE_COMMAND_LINE", line}, {"TAZLE_DRIVES", drives()}};
        options.input = input;
        return run(argv, options);
    }
};

TEST_F(DiskFull, PkzipStopsAndKeepsTheOldArchive) {
    writeFile(src / "small.txt", "small");
    ASSERT_EQ(command("pkzip -a D:\\OLD small.txt").exitCode, 0);
    std::filesystem::rename(dst / "OLD.ZIP", root / "OLD.ZIP");
    const auto size = std::to_string(std::filesystem::file_size(root / "OLD.ZIP"));

    const auto r = onSmallDisk("pkzip -a D:\\OLD ", {root / "OLD.ZIP"});
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("pkzip: the disk is full while writing D:\\OLD.ZIP"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("zip I/O error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("zip error"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("LEFT OLD.ZIP " + size + "\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LEFT .pkzip-"), std::string::npos) << r.output;
}

TEST_F(DiskFull, LharcStopsAndLeavesNothing) {
    const auto r = onSmallDisk("lharc a D:\\NEW ");
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("disk is full"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LEFT "), std::string::npos) << r.output;
}

TEST_F(DiskFull, PkunzipStopsAndLeavesNothing) {
    ASSERT_EQ(command("pkzip -a E:\\BIG noise.bin").exitCode, 0);
    const auto r = onSmallDisk("pkunzip E:\\BIG.ZIP D:\\");
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_EQ(r.output.find("LEFT "), std::string::npos) << r.output;
}

// A member large enough to be inflated straight into a mapping of its file: the room is taken
// before a byte is stored, so a full disk ends with the message, not with SIGBUS; on a disk with
// room the file comes out whole.
TEST_F(DiskFull, PkunzipOfALargeMemberStopsWithItsMessageAndLeavesNothing) {
    std::string text;
    for (int i = 0; text.size() < (9u << 20); ++i)
        text += "line " + std::to_string(i) + " of a large member that deflates well\n";
    writeFile(src / "large.txt", text);
    ASSERT_EQ(command("pkzip -a E:\\LARGE large.txt").exitCode, 0);
    ASSERT_LT(std::filesystem::file_size(work / "LARGE.ZIP"), 4u << 20) << "the member must fit the disk deflated";
    const auto r = onSmallDisk("pkunzip E:\\LARGE.ZIP D:\\");
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("disk is full"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LEFT "), std::string::npos) << r.output;

    const auto whole = command("pkunzip E:\\LARGE.ZIP D:\\");
    ASSERT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_TRUE(readFile(dst / "large.txt") == text);
}

// On the unzip path (a scrambled archive) too: the message is pkunzip's own, says that nothing
// was extracted, and unzip's question about the full disk is neither shown nor left waiting.
TEST_F(DiskFull, UnzipPathSaysNothingWasExtracted) {
    writeFile(src / "a.txt", "a");
    ASSERT_EQ(command("pkzip -a -sKEY E:\\SCR a.txt noise.bin").exitCode, 0);
    const auto r = onSmallDisk("pkunzip -sKEY E:\\SCR.ZIP D:\\");
    EXPECT_EQ(r.exitCode, 5) << r.output;
    EXPECT_NE(r.output.find("pkunzip: the disk is full while extracting D:\\noise.bin (nothing was extracted)"),
              std::string::npos)
        << r.output;
    for (const char* raw : {"Continue?", "(y/n", "warning:", "truncated", "error:"})
        EXPECT_EQ(r.output.find(raw), std::string::npos) << raw << " in\n" << r.output;
    EXPECT_EQ(r.output.find("LEFT "), std::string::npos) << r.output;
}

// The disk fills up with the last member: the target keeps its old file and gets no new one, from
// either program, even when the user said yes to the replacement.
TEST_F(DiskFull, ExtractionLeavesTheTargetAsItWas) {
    writeFile(src / "a.txt", "from the archive");
    writeFile(src / "new.txt", "new");
    writeFile(root / "seed/a.txt", "mine");
    ASSERT_EQ(command("pkzip -a E:\\BIG a.txt new.txt noise.bin").exitCode, 0);
    ASSERT_EQ(command("lharc a E:\\BIG a.txt new.txt noise.bin").exitCode, 0);
    for (const char* line : {"pkunzip E:\\BIG.ZIP D:\\", "lharc e E:\\BIG.LZH D:\\"}) {
        const auto r = onSmallDisk(line, {root / "seed/a.txt"}, "y\ny\n");
        EXPECT_EQ(r.exitCode, 5) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("the disk is full while extracting D:\\noise.bin (nothing was extracted)"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("LEFT a.txt 4\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("LEFT new.txt"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("LEFT ."), std::string::npos) << r.output;
    }
}

// Small files wait in memory and are written only at the end: when the disk fills up with them,
// every one already written is taken back and the replaced file is put back.
TEST_F(DiskFull, SmallFilesThatDoNotFitAreAllTakenBack) {
    writeFile(src / "a.txt", "from the archive");
    for (int i = 0; i < 30; ++i) writeFile(src / ("s" + std::to_string(i) + ".bin"), makeRandom(4000, 100 + i));
    writeFile(root / "seed/a.txt", "mine");
    ASSERT_EQ(command("pkzip -a E:\\SMALL a.txt s*.bin").exitCode, 0);
    ASSERT_EQ(command("lharc a E:\\SMALL a.txt s*.bin").exitCode, 0);
    for (const char* line : {"pkunzip E:\\SMALL.ZIP D:\\", "lharc e E:\\SMALL.LZH D:\\"}) {
        const auto r = onSmallDisk(line, {root / "seed/a.txt"}, "y\n");
        EXPECT_EQ(r.exitCode, 5) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("the disk is full: cannot extract s"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("LEFT a.txt 4\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("LEFT s"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("LEFT ."), std::string::npos) << r.output;
    }
}

// A directory of the target that is another file system: the files are copied over and the
// replaced one is set aside beside its name, and nothing of either is left behind.
TEST_F(DiskFull, ExtractionIntoAMountPointInsideTheTarget) {
    writeFile(src / "sub/a.txt", "new");
    writeFile(src / "sub/b.txt", "b");
    writeFile(root / "seed/a.txt", "mine");
    std::filesystem::create_directories(dst / "sub");
    ASSERT_EQ(command("pkzip -a -p -r E:\\SUB sub\\*.*").exitCode, 0);
    ASSERT_EQ(command("lharc a /r E:\\SUB sub\\*.*").exitCode, 0);
    for (const char* line : {"pkunzip -d -o E:\\SUB.ZIP D:\\", "lharc e /r E:\\SUB.LZH D:\\"}) {
        const auto r = onSmallDisk(line, {root / "seed/a.txt"}, "y\n", dst / "sub");
        EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("LEFT a.txt 3\n"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("LEFT b.txt 1\n"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("LEFT ."), std::string::npos) << r.output;
    }
    EXPECT_TRUE(leftovers(dst).empty());
}

// A target, or the directory of a new archive, on a read-only disk: nothing happens, and the
// message names the directory by its DOS path, as every other message does.
TEST_F(DiskFull, AReadOnlyTargetIsNamedByItsDosPath) {
    writeFile(src / "a.txt", "a");
    ASSERT_EQ(command("pkzip -a E:\\RO a.txt").exitCode, 0);
    ASSERT_EQ(command("lharc a E:\\RO a.txt").exitCode, 0);
    for (const char* line :
         {"pkunzip E:\\RO.ZIP D:\\", "lharc e E:\\RO.LZH D:\\", "pkzip -a D:\\NEW a.txt", "lharc a D:\\NEW a.txt"}) {
        const auto r = onSmallDisk(line, {}, "", {}, true);
        EXPECT_EQ(r.exitCode, 7) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("cannot write in D:\\: Read-only file system"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(dst.string()), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("LEFT "), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace tz::arc::test

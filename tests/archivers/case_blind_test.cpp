// A target that holds names without regard to case (a FAT disk, here a FAT image through fusefat):
// a member meets the user's file of the same name in another case as an existing file, and two
// members that the target cannot hold apart are asked about as one name, counted right. Skipped
// where no such disk can be mounted.
#include <gtest/gtest.h>

#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archiver_fixture.h"
#include "test_support.h"

namespace tz::arc::test {
namespace {

namespace fs = std::filesystem;

constexpr long kFuseMagic = 0x65735546;

class CaseBlindTarget : public ArchiverTest {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/fusefat", "/usr/bin/fusermount", "/usr/sbin/mkfs.vfat"})
            if (::access(tool, X_OK) != 0)
                GTEST_SKIP() << "no " << tool << " here (Debian: fusefat, dosfstools)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse to use here";
        const fs::path image = root / "fat.img";
        const auto made = run({"/usr/sbin/mkfs.vfat", "-C", image.string(), "8192"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const auto mounted = run({"/usr/bin/fusefat", "-o", "rw+", image.string(), dst.string()});
        struct statfs info {};
        if (mounted.exitCode != 0 || ::statfs(dst.c_str(), &info) != 0 || info.f_type != kFuseMagic)
            GTEST_SKIP() << "fusefat could not mount a FAT image here: " << mounted.output;
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_)
            run({"/usr/bin/fusermount", "-u", "-z", dst.string()});
    }

    // Both archives of the source files.
    void makeArchives(const std::string& files) {
        fs::remove(work / "CASE.ZIP");
        fs::remove(work / "CASE.LZH");
        ASSERT_EQ(command("pkzip -a E:\\CASE " + files).exitCode, 0);
        ASSERT_EQ(command("lharc a E:\\CASE " + files).exitCode, 0);
    }

    static std::vector<std::string> entries(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool mounted_ = false;
};

constexpr const char* kLines[] = {"pkunzip E:\\CASE.ZIP D:\\", "lharc e E:\\CASE.LZH D:\\"};

// The user's file stands under another case, after enough other names that the directory's
// names are read in one pass.
TEST_F(CaseBlindTarget, TheUsersFileInAnotherCaseIsAskedAbout) {
    std::string files;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        writeFile(src / name, name);
        files += name + " ";
    }
    writeFile(src / "zz.txt", "new");
    makeArchives(files + "zz.txt");
    for (const char* line : kLines) {
        for (const auto& e : entries(dst)) fs::remove_all(dst / e);
        writeFile(dst / "ZZ.txt", "mine");
        const auto r = command(line, "n\n");
        EXPECT_EQ(r.exitCode, 9) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("(\"zz.txt\") exists. Overwrite"), std::string::npos) << line << "\n" << r.output;
        EXPECT_NE(r.output.find("Done: 10 file(s) extracted, 1 skipped"), std::string::npos) << line << "\n"
                                                                                             << r.output;
        EXPECT_EQ(readFile(dst / "ZZ.txt"), "mine") << line;
        const auto left = entries(dst);
        EXPECT_EQ(left.size(), 11u) << line << ": " << testing::PrintToString(left);
    }
}

// README and readme from one archive: the later meets the earlier as an existing file.
TEST_F(CaseBlindTarget, TwoMembersOfOneNameOnTheTargetAreAskedAbout) {
    writeFile(src / "README", "upper");
    writeFile(src / "readme", "lower");
    makeArchives("*");
    struct Case {
        const char* answer;
        const char* done;
        const char* contents;
        int status;
    };
    const Case cases[] = {
        {"n\n", "Done: 1 file(s) extracted, 1 skipped", "upper", 9},
        {"y\n", "Done: 1 file(s) extracted, 0 skipped", "lower", 0},
    };
    for (const char* line : kLines) {
        for (const auto& c : cases) {
            for (const auto& e : entries(dst)) fs::remove_all(dst / e);
            const auto r = command(line, c.answer);
            EXPECT_EQ(r.exitCode, c.status) << line << "\n" << r.output;
            EXPECT_NE(r.output.find("exists. Overwrite"), std::string::npos) << line << "\n" << r.output;
            EXPECT_NE(r.output.find(c.done), std::string::npos) << line << "\n" << r.output;
            ASSERT_EQ(entries(dst).size(), 1u) << line;
            EXPECT_EQ(readFile(dst / entries(dst).front()), c.contents) << line;
        }
    }
}

// A file and a directory whose names differ only in case need one name there: refused.
TEST_F(CaseBlindTarget, AFileAndADirectoryOfOneNameThereAreRefused) {
    const auto made = writePythonZip(work / "CASE.ZIP", {{"SUB", "file"}, {"sub/x.txt", "x"}}, root / "scratch");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const auto r = command("pkunzip -d E:\\CASE.ZIP D:\\");
    EXPECT_EQ(r.exitCode, 7) << r.output;
    EXPECT_NE(r.output.find("nothing was extracted"), std::string::npos) << r.output;
    EXPECT_TRUE(entries(dst).empty());
}

}  // namespace
}  // namespace tz::arc::test

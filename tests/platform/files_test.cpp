#include "kernel/files.h"

#include "dos/dos_names.h"
#include "dos_temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;
using tz::FileService;

// Byte counts are unsigned, so failure is -1 converted to UINT; 0 stays free to mean end of file
// or nothing written.
constexpr UINT kIoError = static_cast<UINT>(-1);

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        drives.map('D', tmp.path());
        // Drives count from 0 for A, so 3 is D. The relative path test needs this, since its name
        // has no drive letter.
        state.currentDrive = 3;
    }

    HFILE open(const char* name, UINT style) { return files.open(drives, state, name, &of, style); }

    static void makeReadOnly(const fs::path& p) {
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // Declared before the service, so it is destroyed after it: files left open by a failed test
    // are closed first.
    tz::test::TempDir tmp;
    tz::dos::DriveTable drives;
    tz::dos::DosState state;
    FileService files;
    OFSTRUCT of{};
};

TEST_F(Files, CreateWriteSeekReadBack) {
    // The zero bytes matter: anything that treated the record as a C string would stop short of
    // its 12 bytes.
    const char record[12] = {0, 0, 0, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0};
    HFILE h = open("D:\\TZLPKZ.CFG", OF_CREATE | OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 0);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_STREQ(of.szPathName, "D:\\TZLPKZ.CFG");
    EXPECT_EQ(files.write(h, record, sizeof record), sizeof record);
    // The write left the position at 12, so without this the read would find the end of the file.
    EXPECT_EQ(files.seek(h, 0, SEEK_FROM_START), 0);
    char back[12] = {};
    EXPECT_EQ(files.read(h, back, sizeof back), sizeof back);
    EXPECT_EQ(std::memcmp(back, record, sizeof record), 0);
    EXPECT_EQ(files.close(h), 0);
    EXPECT_EQ(tz::test::readFile(tmp.path() / "TZLPKZ.CFG"), std::string(record, sizeof record));
}

TEST_F(Files, ExistOpensAndClosesAgain) {
    tmp.makeFile("Here.Cfg", "x");
    HFILE h = open("d:\\here.cfg", OF_EXIST);
    EXPECT_NE(h, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "D:\\Here.Cfg");
    EXPECT_EQ(files.openCount(), 0u);
    EXPECT_EQ(files.close(h), HFILE_ERROR);  // nothing is left open under that handle
    EXPECT_EQ(open("D:\\MISSING.CFG", OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2);
    EXPECT_STREQ(of.szPathName, "D:\\MISSING.CFG");
}

TEST_F(Files, CreateCutsAnExistingFile) {
    tmp.makeFile("OLD.CFG", "0123456789");
    HFILE h = open("D:\\OLD.CFG", OF_CREATE | OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    files.close(h);
    // Creating empties the file at the open itself; nothing was written here.
    EXPECT_EQ(fs::file_size(tmp.path() / "OLD.CFG"), 0u);
}

TEST_F(Files, ReadWriteDoesNotCut) {
    tmp.makeFile("KEEP.CFG", "0123456789");
    HFILE h = open("D:\\KEEP.CFG", OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(files.write(h, "ab", 2), 2);
    files.close(h);
    // Writing starts at offset 0 and replaces in place: "ab" covers "01" and the other eight bytes
    // stay.
    EXPECT_EQ(tz::test::readFile(tmp.path() / "KEEP.CFG"), "ab23456789");
}

// These hold for root too: tests and CI run as root.
TEST_F(Files, ReadOnlyFileOpensOnlyForReading) {
    auto p = tmp.makeFile("RO.CFG", "keep me");
    makeReadOnly(p);
    struct Case {
        UINT style;
        bool opens;
    };
    for (const Case c : {Case{OF_READWRITE, false}, Case{OF_WRITE, false}, Case{OF_CREATE | OF_READWRITE, false},
                         Case{OF_READ, true}, Case{OF_EXIST, true}}) {
        HFILE h = open("D:\\RO.CFG", c.style);
        EXPECT_EQ(h != HFILE_ERROR, c.opens) << "style " << c.style;
        if (!c.opens) {
            EXPECT_EQ(of.nErrCode, 5) << "style " << c.style;
        }
        if (h != HFILE_ERROR)
            files.close(h);
    }
    EXPECT_EQ(tz::test::readFile(p), "keep me");
}

TEST_F(Files, ReadOnlyDirectoryTakesNoNewFile) {
    auto dir = tmp.makeDir("RODIR");
    // Made before the directory loses its write bits; an ordinary user could not add it
    // afterwards.
    auto existing = tmp.makeFile("RODIR/OLD.CFG", "old");
    makeReadOnly(dir);
    EXPECT_EQ(open("D:\\RODIR\\NEW.CFG", OF_CREATE | OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 5);
    EXPECT_FALSE(fs::exists(dir / "NEW.CFG"));
    // A file already there stays writable.
    HFILE h = open("D:\\RODIR\\OLD.CFG", OF_CREATE | OF_READWRITE);
    EXPECT_NE(h, HFILE_ERROR);
    files.close(h);
    EXPECT_EQ(fs::file_size(existing), 0u);
}

TEST_F(Files, MissingDirectoryHoldsNoNewFile) {
    EXPECT_EQ(open("D:\\TZLCFG\\TZLPKUZ.CFG", OF_CREATE | OF_READWRITE), HFILE_ERROR);
    // Error 3 is path not found, as opposed to 2 for a missing file in a directory that exists.
    // Creating a file makes no directories on the way.
    EXPECT_EQ(of.nErrCode, 3);
    EXPECT_STREQ(of.szPathName, "D:\\TZLCFG\\TZLPKUZ.CFG");
    EXPECT_FALSE(fs::exists(tmp.path() / "TZLCFG"));
}

TEST_F(Files, DirectoriesPipesAndBadStylesAreRefused) {
    tmp.makeDir("SUB");
    ASSERT_EQ(::mkfifo((tmp.path() / "PIPE").c_str(), 0666), 0);
    struct Case {
        const char* name;
        UINT style;
        WORD error;
    };
    const Case cases[] = {
        {"D:\\SUB", OF_READ, 5},       {"D:\\SUB", OF_CREATE | OF_READWRITE, 5},
        {"D:\\PIPE", OF_READ, 5},  // would block on a pipe
        {"D:\\PIPE", OF_READWRITE, 5}, {"D:\\SUB\\X.CFG", OF_READ | 3, 12},
        {"Q:\\X.CFG", OF_READ, 3},     {"D:\\A B.CFG", OF_CREATE | OF_READWRITE, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.name, c.style), HFILE_ERROR) << c.name;
        EXPECT_EQ(of.nErrCode, c.error) << c.name;
    }
    EXPECT_EQ(files.open(drives, state, nullptr, &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2);
    EXPECT_EQ(files.openCount(), 0u);
}

TEST_F(Files, RelativePathAndNoReopenBuffer) {
    tmp.makeFile("APPS/tzllha.cfg", "abcdef");
    state.currentDirs[3] = "\\APPS";
    HFILE h = files.open(drives, state, "TZLLHA.CFG", nullptr, OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(files.hostPathOf(h), tmp.path() / "APPS/tzllha.cfg");
    char buffer[16] = {};
    EXPECT_EQ(files.read(h, buffer, sizeof buffer), 6);  // a short file gives what it has
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_EQ(files.read(h, buffer, sizeof buffer), 0);  // at the end
    files.close(h);
}

TEST_F(Files, SeekForms) {
    tmp.makeFile("S.BIN", "0123456789");
    HFILE h = open("D:\\S.BIN", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(files.seek(h, -3, SEEK_FROM_END), 7);
    EXPECT_EQ(files.seek(h, 1, SEEK_FROM_CURRENT), 8);
    char c = 0;
    EXPECT_EQ(files.read(h, &c, 1), 1);
    EXPECT_EQ(c, '8');
    EXPECT_EQ(files.seek(h, -1, SEEK_FROM_START), HFILE_ERROR);
    EXPECT_EQ(files.seek(h, 0, 7), HFILE_ERROR);
    EXPECT_EQ(files.seek(h, 0, SEEK_FROM_CURRENT), 9);  // a failed seek moves nothing
    files.close(h);
}

TEST_F(Files, WrongDirectionAndBadHandles) {
    tmp.makeFile("R.BIN", "data");
    HFILE r = open("D:\\R.BIN", OF_READ);
    EXPECT_EQ(files.write(r, "x", 1), kIoError);
    HFILE w = open("D:\\R.BIN", OF_WRITE);
    char buffer[4];
    EXPECT_EQ(files.read(w, buffer, sizeof buffer), kIoError);
    EXPECT_EQ(files.write(w, "x", 0), 0);  // nothing written, nothing cut
    files.close(r);
    files.close(w);
    EXPECT_EQ(tz::test::readFile(tmp.path() / "R.BIN"), "data");
    for (HFILE bad : {HFILE_ERROR, 0, r, w, 12345}) {
        EXPECT_EQ(files.read(bad, buffer, 1), kIoError);
        EXPECT_EQ(files.write(bad, "x", 1), kIoError);
        EXPECT_EQ(files.seek(bad, 0, SEEK_FROM_START), HFILE_ERROR);
        EXPECT_EQ(files.close(bad), HFILE_ERROR);
    }
}

TEST_F(Files, ClosedHandleIsNotReusedAtOnce) {
    tmp.makeFile("A.BIN", "a");
    HFILE first = open("D:\\A.BIN", OF_READ);
    files.close(first);
    HFILE second = open("D:\\A.BIN", OF_READ);
    EXPECT_NE(second, first);
    // DOS keeps handles 0 to 4 for the standard devices, so file handles begin at 5.
    EXPECT_GE(second, 5);
    files.close(second);
}

TEST_F(Files, PathNameOfTheLongestPathFits) {
    std::string hostDirs;
    std::string name = "D:";
    for (int i = 0; i < 13; ++i) {
        hostDirs += "ABCDEFGH/";
        name += "\\ABCDEFGH";
    }
    name += "\\ABC.TXT";
    ASSERT_EQ(name.size(), 127u);
    tmp.makeDir(hostDirs);
    std::memset(of.szPathName, '#', sizeof of.szPathName);
    HFILE h = open(name.c_str(), OF_CREATE | OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), name);
    EXPECT_EQ(of.szPathName[127], '\0');
    files.close(h);
    EXPECT_EQ(open((name + "X").c_str(), OF_CREATE | OF_READWRITE), HFILE_ERROR);  // 128: too long
    EXPECT_EQ(of.nErrCode, 3);
}

TEST_F(Files, OpenThroughAnAliasedDirectory) {
    tmp.makeFile("My Documents/report.final.txt", "final");
    HFILE h = open("D:\\MYDOCU~1\\REPORT~1.TXT", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "D:\\MYDOCU~1\\REPORT~1.TXT");
    char buffer[8] = {};
    EXPECT_EQ(files.read(h, buffer, 5), 5);
    EXPECT_STREQ(buffer, "final");
    files.close(h);
    h = open("d:\\mydocu~1\\NEW.CFG", OF_CREATE | OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // Aliases are kept as aliases and put in upper case, while the file itself lands in the
    // long-named host directory.
    EXPECT_STREQ(of.szPathName, "D:\\MYDOCU~1\\NEW.CFG");
    files.close(h);
    EXPECT_TRUE(fs::exists(tmp.path() / "My Documents/NEW.CFG"));
}

// A front-end's settings file that the user keeps as a link to a file elsewhere: its saves, which
// write the file in place, reach that file, and the link stays.
TEST_F(Files, ASettingsFileKeptAsALinkIsWrittenThroughIt) {
    const auto real = tmp.makeFile("elsewhere/mine.cfg", "old record");
    fs::create_symlink("elsewhere/mine.cfg", tmp.path() / "TZLPKZ.CFG");
    for (const UINT style : {UINT{OF_READWRITE}, UINT{OF_CREATE | OF_READWRITE}}) {
        HFILE h = open("D:\\TZLPKZ.CFG", style);
        ASSERT_NE(h, HFILE_ERROR) << style;
        EXPECT_EQ(files.write(h, "new record", 10), 10u);
        EXPECT_EQ(files.close(h), 0);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp.path() / "TZLPKZ.CFG"))) << style;
        EXPECT_EQ(tz::test::readFile(real), "new record") << style;
    }
}

TEST(FileServiceLifetime, DestructorClosesOpenFiles) {
    tz::test::TempDir tmp;
    tmp.makeFile("X.BIN", "x");
    tz::dos::DriveTable drives;
    drives.map('D', tmp.path());
    tz::dos::DosState state;
    // The iterator holds a descriptor of its own while it counts. That adds the same to each
    // count, so differences stay exact.
    auto countFds = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    // The DOS view keeps one descriptor of its own (for change notices) from its first use on.
    tz::dos::listDosDirectory(tmp.path());
    const std::size_t before = countFds();
    {
        FileService files;
        for (int i = 0; i < 5; ++i) ASSERT_NE(files.open(drives, state, "D:\\X.BIN", nullptr, OF_READ), HFILE_ERROR);
        // Each open takes its own descriptor, even for the same file; leaving the block must give
        // all five back.
        EXPECT_EQ(countFds(), before + 5);
    }
    EXPECT_EQ(countFds(), before);
}

}  // namespace

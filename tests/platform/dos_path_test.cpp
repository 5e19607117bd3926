#include "dos/drive_table.h"

#include "dos_temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace tz::dos;
namespace fs = std::filesystem;

TEST(AbsoluteDosPath, Forms) {
    DosState state;
    state.currentDrive = 3;  // D:
    state.currentDirs[3] = "\\DOS";
    state.currentDirs[4] = "\\WORK\\SUB";
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"x.txt", "D:\\DOS\\x.txt"},
        {"..\\y", "D:\\y"},
        {"\\a\\b", "D:\\a\\b"},
        {"/a/b", "D:\\a\\b"},
        {"a/b\\c", "D:\\DOS\\a\\b\\c"},
        {".\\a\\.\\b", "D:\\DOS\\a\\b"},
        {"a\\\\b\\", "D:\\DOS\\a\\b"},
        {"FOO.", "D:\\DOS\\FOO"},
        {"D:", "D:\\DOS"},
        {"e:file", "E:\\WORK\\SUB\\file"},
        {"e:..", "E:\\WORK"},
        {"C:\\", "C:\\"},
        {"C:x", "C:\\x"},
        {"..", "D:\\"},
        {"..\\..", ""},  // above the root
        {"\\..", ""},
        {"", ""},
        {"1:\\x", ""},
        {"a:b:c", ""},
        {"...", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(absoluteDosPath(state, c.given), c.expected) << c.given;
}

TEST(AbsoluteDosPath, LongerThan127IsRefused) {
    DosState state;
    std::string path = "C:";
    while (path.size() + 9 <= 127) path += "\\ABCDEFGH";
    ASSERT_EQ(path.size(), 119u);
    EXPECT_EQ(absoluteDosPath(state, path + "\\ABC.TXT"), path + "\\ABC.TXT");  // 127
    EXPECT_EQ(absoluteDosPath(state, path + "\\ABCD.TXT"), "");                 // 128
    // Short as given, too long once made absolute.
    state.currentDirs[2] = path.substr(2);
    EXPECT_EQ(absoluteDosPath(state, "ABCD.TXT"), "");
    EXPECT_EQ(absoluteDosPath(state, "ABC.TXT"), path + "\\ABC.TXT");
}

// The host names mix upper and lower case on purpose, so that a result copied from the typed text
// differs from one spelled as on disk.
class DosPathOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.makeDir("DOS/Sub");
        tmp.makeFile("README.TXT", "readme");
        tmp.makeFile("DOS/Mixed.Txt", "mixed");
        drives.map('D', tmp.path());
        state.currentDrive = 3;
    }

    tz::test::TempDir tmp;
    DriveTable drives;
    DosState state;
};

TEST_F(DosPathOnDisk, PartsMatchWithoutRegardToCase) {
    EXPECT_EQ(resolve(drives, "d:\\dos\\sub"), tmp.path() / "DOS/Sub");
    EXPECT_EQ(resolve(drives, "D:/Dos/MIXED.TXT"), tmp.path() / "DOS/Mixed.Txt");
    EXPECT_EQ(resolve(drives, state, "readme.txt"), tmp.path() / "README.TXT");
    EXPECT_EQ(resolve(drives, "D:\\"), tmp.path());
}

// dosPath is spelled from the names found on disk: typed "mixed.txt" comes back as Mixed.Txt.
TEST_F(DosPathOnDisk, ResolvedPathCarriesTheDosNames) {
    auto r = resolvePath(drives, state, "dos\\sub\\..\\mixed.txt");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->dosPath, "D:\\DOS\\Mixed.Txt");
    EXPECT_TRUE(r->exists);
    EXPECT_FALSE(r->isDirectory);
    // Without a backslash after the colon the path is relative to D:'s current directory, here
    // still the root.
    auto dir = resolvePath(drives, state, "d:dos");
    ASSERT_TRUE(dir.has_value());
    EXPECT_TRUE(dir->isDirectory);
}

TEST_F(DosPathOnDisk, MissingLastPartResolvesWhenItsDirectoryExists) {
    auto r = resolvePath(drives, state, "D:\\DOS\\NEW.CFG");
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->exists);
    EXPECT_EQ(r->host, tmp.path() / "DOS/NEW.CFG");
    EXPECT_EQ(r->dosPath, "D:\\DOS\\NEW.CFG");
    EXPECT_EQ(resolve(drives, "D:\\NODIR\\NEW.CFG"), std::nullopt);
    EXPECT_EQ(resolve(drives, "D:\\README.TXT\\NEW.CFG"), std::nullopt);  // a file is no directory
    EXPECT_EQ(resolve(drives, "D:\\DOS\\NEW NAME.CFG"), std::nullopt);    // not a DOS name
    EXPECT_EQ(resolve(drives, "D:\\DOS\\A*.CFG"), std::nullopt);
    EXPECT_EQ(resolve(drives, "D:\\DOS\\TOOLONGNAME.CFG"), std::nullopt);
}

TEST_F(DosPathOnDisk, NamesDifferingOnlyInCaseAreTwoDosNames) {
    // The first in byte order keeps its name for every spelling; the other is reached by its alias.
    tmp.makeFile("DOS/ab.txt", "lower");
    // Needs a host file system that tells case apart; on another one this would overwrite ab.txt.
    // 'A' sorts before 'a' in byte order, so this file keeps the plain name although it was made
    // second.
    tmp.makeFile("DOS/AB.TXT", "upper");
    for (const char* typed : {"D:\\DOS\\AB.TXT", "D:\\DOS\\ab.txt", "D:\\DOS\\Ab.Txt"}) {
        EXPECT_EQ(resolve(drives, typed), tmp.path() / "DOS/AB.TXT") << typed;
    }
    EXPECT_EQ(resolve(drives, "D:\\DOS\\ab~1.txt"), tmp.path() / "DOS/ab.txt");
    EXPECT_EQ(drives.toDosPath(tmp.path() / "DOS/ab.txt"), "D:\\DOS\\AB~1.TXT");
}

TEST_F(DosPathOnDisk, WithoutDriveOrMappingNothingResolves) {
    EXPECT_EQ(resolve(drives, "\\DOS"), std::nullopt);  // no drive letter
    EXPECT_EQ(resolve(drives, "Q:\\"), std::nullopt);   // no mapping
    DriveTable gone;
    gone.map('D', tmp.path() / "missing");
    EXPECT_EQ(resolve(gone, "D:\\"), std::nullopt);
    EXPECT_EQ(resolve(drives, "D:\\.."), std::nullopt);
}

TEST_F(DosPathOnDisk, DosPathOfAHostPath) {
    EXPECT_EQ(drives.toDosPath(tmp.path() / "DOS/Mixed.Txt"), "D:\\DOS\\Mixed.Txt");
    EXPECT_EQ(drives.toDosPath(tmp.path()), "D:\\");
}

TEST_F(DosPathOnDisk, SelectDisk) {
    EXPECT_EQ(selectDisk(drives, state, 16), kDriveCount);  // Q: has no mapping
    EXPECT_EQ(getCurrentDisk(state), 3);
    EXPECT_EQ(selectDisk(drives, state, 2), kDriveCount);
    EXPECT_EQ(getCurrentDisk(state), 2);
    selectDisk(drives, state, 40);
    selectDisk(drives, state, -1);
    EXPECT_EQ(getCurrentDisk(state), 2);
}

TEST_F(DosPathOnDisk, ChangeDirOnTheCurrentAndAnotherDrive) {
    state.currentDrive = 2;
    EXPECT_EQ(changeDir(drives, state, "d:\\dos"), DosError::None);
    EXPECT_EQ(state.currentDirs[3], "\\DOS");
    EXPECT_EQ(state.currentDrive, 2);  // the drive does not change
    selectDisk(drives, state, 3);
    EXPECT_EQ(changeDir(drives, state, "sub"), DosError::None);
    EXPECT_EQ(state.currentDirs[3], "\\DOS\\Sub");
    EXPECT_EQ(changeDir(drives, state, ".."), DosError::None);
    EXPECT_EQ(state.currentDirs[3], "\\DOS");
    EXPECT_EQ(changeDir(drives, state, "D:"), DosError::None);  // the drive's own current directory
    EXPECT_EQ(state.currentDirs[3], "\\DOS");
    EXPECT_EQ(changeDir(drives, state, "\\"), DosError::None);
    EXPECT_EQ(state.currentDirs[3], "\\");
}

TEST_F(DosPathOnDisk, FailedChangeDirLeavesStateUnchanged) {
    changeDir(drives, state, "\\DOS");
    const DosState before = state;
    // "..\README.TXT" exists but is a file, and "NEWDIR" is a missing last part that resolvePath
    // would accept; changeDir needs an existing directory and refuses both.
    for (const char* bad : {"\\NOPE", "..\\README.TXT", "Q:\\", "", "\\..", "NEWDIR"}) {
        EXPECT_EQ(changeDir(drives, state, bad), DosError::PathNotFound) << bad;
        EXPECT_EQ(state, before) << bad;
    }
}

TEST_F(DosPathOnDisk, StartedTaskGetsACopyOfTheState) {
    changeDir(drives, state, "\\DOS");
    // DosState is a plain value, so the child's later changeDir cannot reach the parent's
    // directories.
    DosState child = state;
    EXPECT_EQ(resolve(drives, child, "MIXED.TXT"), tmp.path() / "DOS/Mixed.Txt");
    changeDir(drives, child, "SUB");
    EXPECT_EQ(state.currentDirs[3], "\\DOS");
    EXPECT_EQ(child.currentDirs[3], "\\DOS\\Sub");
}

}  // namespace

// The settings file on a full disk and in a read-only directory, through the real PKZIP and
// PKUNZIP front-ends: the dialog still opens, the choices made reach the command, nothing is
// reported (the settings files fail silently), and what the disk holds is never a broken record:
// either what was there before, or a record's leading bytes that read back as such.
#include "fault_support.h"

namespace {

using namespace tzfault;

class SettingsFault : public ::testing::Test {
protected:
    void SetUp() override {
        tree.copyModules({"tzlpkz.exe", "tzlpkuz.exe", "tzlapp.dll"});
        tree.recorderAs("pkzip");
        tree.recorderAs("pkunzip");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(tree.mods, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(tree.mods / "tzlcfg", fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::path pkzipFile() const { return tree.mods / "tzlpkz.cfg"; }

    // One PKZIP run, in a child whose files may grow to `limit` bytes: opens the dialog, chooses
    // "Store Path Names", saves, chooses OK. The report: the marks at the opening, the file's size
    // after the opening and after the save, the commands, the message boxes.
    Report pkzipRunOnFullDisk(rlim_t limit) {
        return InChildWithFileLimit(limit, [&] {
            Report r;
            FrontendRun run(tree);
            r["caption"] = run.open("TZLPKZ");
            r["opened"] = std::string(run.checked(132) ? "P" : "-") + (run.checked(133) ? "R" : "-") +
                          (run.checked(100) ? "A" : "-") + (run.checked(120) ? "K" : "-");
            r["size_opened"] = std::to_string(fs::exists(pkzipFile()) ? fs::file_size(pkzipFile()) : -1);
            run.click(132);
            run.click(5);
            r["size_saved"] = std::to_string(fs::exists(pkzipFile()) ? fs::file_size(pkzipFile()) : -1);
            run.ok();
            r["commands"] = Joined(run.commands());
            r["boxes"] = std::to_string(run.messageBoxes());
            return r;
        });
    }

    tzfe::TempTree tree;
};

TEST_F(SettingsFault, AFullDiskAtTheFirstRunLeavesAnEmptyFileAndTheChoicesStillReachTheCommand) {
    ASSERT_FALSE(fs::exists(pkzipFile()));
    Report r = pkzipRunOnFullDisk(0);
    EXPECT_EQ(r["caption"], "Setup PKZip");
    EXPECT_EQ(r["opened"], "--AK");    // the defaults, although none could be written
    EXPECT_EQ(r["size_opened"], "0");  // made, but the record did not fit
    EXPECT_EQ(r["size_saved"], "0");
    EXPECT_EQ(r["commands"], "pkzip -p -a -k C:\\ARCHIVE\\tmp |");
    EXPECT_EQ(r["boxes"], "0");

    // With room again: the empty file reads as nothing, and a save writes the whole record.
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    EXPECT_FALSE(run.checked(132));
    EXPECT_TRUE(run.checked(100));
    EXPECT_TRUE(run.checked(120));
    run.click(133);
    run.click(5);
    EXPECT_EQ(tzfe::FileBytes(pkzipFile()), Record({0, 1, 100, 120, 110, 0}));
    run.click(IDCANCEL);
}

TEST_F(SettingsFault, ADiskThatFillsInsideTheRecordKeepsItsLeadingBytesWhichReadBackAsSuch) {
    // Room for five bytes: the first save of the defaults, then the user's save, each stop there.
    Report r = pkzipRunOnFullDisk(5);
    EXPECT_EQ(r["opened"], "--AK");
    EXPECT_EQ(r["size_opened"], "5");
    EXPECT_EQ(r["size_saved"], "5");
    EXPECT_EQ(r["commands"], "pkzip -p -a -k C:\\ARCHIVE\\tmp |");
    EXPECT_EQ(r["boxes"], "0");
    Bytes saved = Record({1, 0, 100, 120, 110, 0});
    saved.resize(5);
    EXPECT_EQ(tzfe::FileBytes(pkzipFile()), saved);

    // The short file: its bytes lead, the start-up values fill the rest.
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    EXPECT_TRUE(run.checked(132));
    EXPECT_FALSE(run.checked(133));
    EXPECT_TRUE(run.checked(100));
    EXPECT_TRUE(run.checked(120));
    run.ok();
    EXPECT_EQ(Joined(run.commands()), "pkzip -p -a -k C:\\ARCHIVE\\tmp |");
}

TEST_F(SettingsFault, AFullDiskKeepsTheSettingsSavedBefore) {
    const Bytes before = Record({1, 1, 102, 121, 112, 0});
    tzfe::WriteBytes(pkzipFile(), before);
    Report r = InChildWithFileLimit(0, [&] {
        Report out;
        FrontendRun run(tree);
        run.open("TZLPKZ");
        out["opened"] = std::string(run.checked(132) ? "P" : "-") + (run.checked(133) ? "R" : "-") +
                        (run.checked(102) ? "U" : "-") + (run.checked(121) ? "L" : "-") +
                        (run.checked(112) ? "X" : "-");
        run.click(133);  // Recurse off
        run.click(5);    // the save fails: nothing of it reaches the disk
        run.ok();
        out["commands"] = Joined(run.commands());
        out["boxes"] = std::to_string(run.messageBoxes());
        return out;
    });
    EXPECT_EQ(r["opened"], "PRULX");
    EXPECT_EQ(r["commands"], "pkzip -p -u -o -ex C:\\ARCHIVE\\tmp |");
    EXPECT_EQ(r["boxes"], "0");
    EXPECT_EQ(tzfe::FileBytes(pkzipFile()), before);
}

TEST_F(SettingsFault, AReadOnlyDirectoryGetsNoFileAndTheDialogWorksWithTheDefaults) {
    fs::permissions(tree.mods, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    EXPECT_TRUE(run.checked(100));
    EXPECT_TRUE(run.checked(120));
    EXPECT_TRUE(run.checked(110));
    run.click(132);
    run.click(5);
    run.ok();
    EXPECT_FALSE(fs::exists(pkzipFile()));
    EXPECT_EQ(Joined(run.commands()), "pkzip -p -a -k C:\\ARCHIVE\\tmp |");
    EXPECT_EQ(run.messageBoxes(), 0u);
}

TEST_F(SettingsFault, AReadOnlySettingsDirectoryOfPkunzipGetsNoFile) {
    fs::create_directories(tree.mods / "tzlcfg");
    fs::permissions(tree.mods / "tzlcfg", fs::perms::owner_read | fs::perms::owner_exec);
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKUZ"), "Setup PKUnZip");
    EXPECT_FALSE(run.checked(101));
    run.click(101);  // Create Directories
    run.click(5);
    run.ok();
    EXPECT_TRUE(fs::is_empty(tree.mods / "tzlcfg"));
    EXPECT_EQ(Joined(run.commands()), "pkunzip -d C:\\WORK\\tmp C:\\ARCHIVE|");
    EXPECT_EQ(run.messageBoxes(), 0u);
}

TEST_F(SettingsFault, AWritableFileInAReadOnlyDirectoryIsSavedInPlace) {
    tzfe::WriteBytes(pkzipFile(), kPkzipDefaults);
    fs::permissions(tree.mods, fs::perms::owner_read | fs::perms::owner_exec);
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    run.click(133);
    run.click(5);
    EXPECT_EQ(tzfe::FileBytes(pkzipFile()), Record({0, 1, 100, 120, 110, 0}));
    run.click(IDCANCEL);
    EXPECT_EQ(run.messageBoxes(), 0u);
}

TEST_F(SettingsFault, AReadOnlyFileInAReadOnlyDirectoryKeepsItsRecord) {
    const Bytes before = Record({1, 0, 101, 123, 111, 0});
    tzfe::WriteBytes(pkzipFile(), before);
    fs::permissions(pkzipFile(), fs::perms::owner_read);
    fs::permissions(tree.mods, fs::perms::owner_read | fs::perms::owner_exec);
    FrontendRun run(tree);
    ASSERT_EQ(run.open("TZLPKZ"), "Setup PKZip");
    // A file that cannot be opened for reading and writing is not read either: the start-up values.
    EXPECT_FALSE(run.checked(132));
    EXPECT_TRUE(run.checked(100));
    run.click(133);
    run.click(5);
    run.ok();
    EXPECT_EQ(tzfe::FileBytes(pkzipFile()), before);
    EXPECT_EQ(Joined(run.commands()), "pkzip -r -a -k C:\\ARCHIVE\\tmp |");
    EXPECT_EQ(run.messageBoxes(), 0u);
}

}  // namespace

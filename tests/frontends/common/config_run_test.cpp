// The settings files of the four front-ends, through the real modules and real files: each
// module is copied into a temporary tree, so its file is made beside it there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend_env.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using tzfe::FileBytes;
using tzfe::WriteBytes;

const char* const kModules[] = {"tzlpkz.exe", "tzlpkuz.exe", "tzllha.exe", "tzlulha.exe", "tzlapp.dll"};

class Settings : public ::testing::Test {
protected:
    void TearDown() override {
        host.reset();
        drv.reset();
        rt.reset();
    }
    // The modules copied into dir (C:\MODS by default), and the runtime loading them from there.
    void Boot(const fs::path& dir = {}) {
        fs::path to = dir.empty() ? tree.mods : dir;
        for (const char* m : kModules) tree.copyModules({m}, to);
        rt = std::make_unique<tz::Runtime>(tree.options(to));
        drv = std::make_unique<tz::HeadlessDriver>(*rt);
        host = std::make_unique<tzfe::TestHost>();
        ASSERT_TRUE(host->ready());
        host->setPaths("C:\\WORK", "D:\\");
    }
    // Starts a front-end by its file name and returns its dialog.
    HWND Open(const char* file) {
        host->start(*rt, file);
        HWND dlg = GetActiveWindow();
        EXPECT_NE(dlg, 0) << file << " opened no dialog";
        return dlg;
    }
    void Close() {
        drv->click(IDCANCEL);
        EXPECT_FALSE(rt->anyTaskAlive());
    }
    void ExpectNothingShown() { EXPECT_TRUE(rt->messageBoxes().empty()); }

    tzfe::TempTree tree;
    std::unique_ptr<tz::Runtime> rt;
    std::unique_ptr<tz::HeadlessDriver> drv;
    std::unique_ptr<tzfe::TestHost> host;
};

struct FirstRunCase {
    const char* module;
    const char* file;  // below the module's directory
    Bytes bytes;
};

class SettingsFirstRun : public Settings, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(SettingsFirstRun, CreatesTheFileWithTheDefaults) {
    const FirstRunCase& c = GetParam();
    fs::create_directories(tree.mods / "tzlcfg");
    Boot();
    ASSERT_FALSE(fs::exists(tree.mods / c.file));
    Open(c.module);
    EXPECT_EQ(FileBytes(tree.mods / c.file), c.bytes) << c.module;
    Close();
    EXPECT_EQ(FileBytes(tree.mods / c.file), c.bytes) << c.module;  // Cancel writes nothing
    ExpectNothingShown();
}

INSTANTIATE_TEST_SUITE_P(
    FourFrontEnds, SettingsFirstRun,
    ::testing::Values(FirstRunCase{"tzlpkz.exe", "tzlpkz.cfg", {0, 0, 0, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0}},
                      FirstRunCase{"tzlpkuz.exe", "tzlcfg/tzlpkuz.cfg", {0, 0, 0, 0, 0, 0, 0, 0}},
                      FirstRunCase{"tzllha.exe", "tzllha.cfg", {0, 0, 0, 0, 0x64, 0}},
                      FirstRunCase{"tzlulha.exe", "tzlulha.cfg", {0, 0}}),
    [](const auto& info) {
        return std::string(info.param.module).substr(0, std::string(info.param.module).find('.'));
    });

TEST_F(Settings, PkunzipWithoutItsSubdirectoryKeepsTheDefaultsAndSavesNothing) {
    Boot();
    HWND dlg = Open("tzlpkuz.exe");
    EXPECT_FALSE(fs::exists(tree.mods / "tzlcfg"));  // never made by the front-end
    for (int id : {100, 101, 102, 103}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    drv->click(101);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 101), 1u);
    drv->click(5);  // Save Config
    EXPECT_FALSE(fs::exists(tree.mods / "tzlcfg"));
    drv->click(4);  // Load Config: the file cannot be made, so the defaults
    EXPECT_EQ(IsDlgButtonChecked(dlg, 101), 0u);
    EXPECT_FALSE(fs::exists(tree.mods / "tzlcfg"));
    EXPECT_FALSE(fs::exists(tree.mods / "tzlpkuz.cfg"));
    ExpectNothingShown();
    Close();
    // And the next run starts with all four off again.
    dlg = Open("tzlpkuz.exe");
    for (int id : {100, 101, 102, 103}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    Close();
}

TEST_F(Settings, AReadOnlyFileKeepsConfigAsItWasAndIsNotChanged) {
    const Bytes stored = {1, 0, 0, 0, 0x65, 0, 0x79, 0, 0x70, 0, 1, 0};
    WriteBytes(tree.mods / "tzlpkz.cfg", stored);
    fs::permissions(tree.mods / "tzlpkz.cfg", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Boot();
    HWND dlg = Open("tzlpkz.exe");
    // Not opened: the start-up values stay.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 101), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 132), 0u);
    drv->click(133);
    drv->click(5);
    drv->click(4);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 133), 1u);  // Load Config could not open it either
    EXPECT_EQ(FileBytes(tree.mods / "tzlpkz.cfg"), stored);
    ExpectNothingShown();
    Close();
}

TEST_F(Settings, AShortFileReplacesOnlyTheLeadingBytes) {
    WriteBytes(tree.mods / "tzlpkz.cfg", {1, 0, 5});
    Boot();
    HWND dlg = Open("tzlpkz.exe");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 132), 1u);  // pkz_path 1
    EXPECT_EQ(IsDlgButtonChecked(dlg, 133), 1u);  // pkz_recur 5: on
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 1u);  // the rest as it was
    drv->click(5);
    // pkz_recur: its low byte from the file, its high byte from before.
    EXPECT_EQ(FileBytes(tree.mods / "tzlpkz.cfg"), (Bytes{1, 0, 5, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0}));
    Close();
}

TEST_F(Settings, AShortLharcFile) {
    WriteBytes(tree.mods / "tzllha.cfg", {1});
    Boot();
    HWND dlg = Open("tzllha.exe");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 111), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 1u);
    drv->click(5);
    EXPECT_EQ(FileBytes(tree.mods / "tzllha.cfg"), (Bytes{1, 0, 0, 0, 0x64, 0}));
    Close();
}

TEST_F(Settings, ALongFileIsReadAndOverwrittenOnlyInItsFirstRecord) {
    WriteBytes(tree.mods / "tzlpkz.cfg", {0, 0, 0, 0, 0x65, 0, 0x79, 0, 0x70, 0, 0, 0, 'T', 'A', 'I', 'L'});
    Boot();
    HWND dlg = Open("tzlpkz.exe");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 101), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 121), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 112), 1u);
    drv->click(132);
    drv->click(5);
    EXPECT_EQ(FileBytes(tree.mods / "tzlpkz.cfg"),
              (Bytes{1, 0, 0, 0, 0x65, 0, 0x79, 0, 0x70, 0, 0, 0, 'T', 'A', 'I', 'L'}));
    Close();
}

TEST_F(Settings, ASecondSaveGivesAFileOfTheSameSize) {
    Boot();
    Open("tzlulha.exe");
    drv->click(111);
    drv->click(5);
    EXPECT_EQ(FileBytes(tree.mods / "tzlulha.cfg"), (Bytes{1, 0}));
    drv->click(5);
    EXPECT_EQ(FileBytes(tree.mods / "tzlulha.cfg"), (Bytes{1, 0}));
    drv->click(111);
    drv->click(5);
    EXPECT_EQ(FileBytes(tree.mods / "tzlulha.cfg"), (Bytes{0, 0}));
    Close();
}

TEST_F(Settings, ValuesOutsideTheListedOnesAreLoadedUnchanged) {
    const Bytes stored = {0, 0, 0xFF, 0xFF, 107, 0};  // lha_selfx -1, lha_files 107
    WriteBytes(tree.mods / "tzllha.cfg", stored);
    Boot();
    HWND dlg = Open("tzllha.exe");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 110), 1u);  // any non-zero value is on
    for (int id : {100, 101, 102, 103}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    drv->click(5);
    EXPECT_EQ(FileBytes(tree.mods / "tzllha.cfg"), stored);
    Close();
}

// A module directory whose DOS path is `length` characters: C: and nested directories.
fs::path DeepDir(const fs::path& cRoot, std::size_t length) {
    fs::path dir = cRoot;
    std::size_t dos = 2;  // "C:"
    while (dos + 9 <= length) {
        dir /= "dddddddd";
        dos += 9;
    }
    if (dos < length)
        dir /= std::string(length - dos - 1, 'e');
    fs::create_directories(dir);
    return dir;
}

TEST_F(Settings, APathThatWouldNotFitIsNeverBuiltAndTheFileStaysOutOfReach) {
    // C:\...\tzlpkuz.exe is 127 characters; C:\...\tzlcfg\tzlpkuz.cfg would be 134.
    fs::path deep = DeepDir(tree.c, 127 - 12);
    fs::create_directories(deep / "tzlcfg");
    Boot(deep);
    HWND dlg = Open("tzlpkuz.exe");
    for (int id : {100, 101, 102, 103}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), 0u) << id;
    drv->click(100);
    drv->click(5);
    drv->click(4);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 1u);  // out of reach: Config as it was
    Close();
    EXPECT_TRUE(fs::is_empty(deep / "tzlcfg"));
    for (const auto& e : fs::recursive_directory_iterator(tree.c)) EXPECT_NE(e.path().extension(), ".cfg") << e.path();
    ExpectNothingShown();
}

TEST_F(Settings, APathOfExactly127CharactersStillFits) {
    // C:\...\tzlpkz.exe and C:\...\tzlpkz.cfg are both 127 characters.
    fs::path deep = DeepDir(tree.c, 127 - 11);
    Boot(deep);
    Open("tzlpkz.exe");
    EXPECT_EQ(FileBytes(deep / "tzlpkz.cfg"), (Bytes{0, 0, 0, 0, 0x64, 0, 0x78, 0, 0x6E, 0, 0, 0}));
    Close();
}

}  // namespace

namespace {

// A copy of the build's module directory as a fresh build leaves it: its programs and libraries,
// and each directory it holds, made empty (nothing a run beside the build's modules wrote).
void CopyFreshModuleDir(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(TAZLE_MODULE_DIR)) {
        const std::string ext = e.path().extension().string();
        if (e.is_directory())
            fs::create_directory(to / e.path().filename());
        else if (e.is_regular_file() && (ext == ".exe" || ext == ".dll"))
            fs::copy_file(e.path(), to / e.path().filename());
    }
}

TEST_F(Settings, PkunzipSaveConfigIsKeptAcrossTwoRunsInAFreshBuildsModuleDirectory) {
    const fs::path mods = tree.c / "fresh";
    CopyFreshModuleDir(mods);
    ASSERT_TRUE(fs::is_directory(mods / "tzlcfg")) << "the build makes no settings directory for TZLPKUZ";
    rt = std::make_unique<tz::Runtime>(tree.options(mods));
    drv = std::make_unique<tz::HeadlessDriver>(*rt);
    host = std::make_unique<tzfe::TestHost>();
    ASSERT_TRUE(host->ready());
    host->setPaths("C:\\WORK", "D:\\");

    HWND dlg = Open("tzlpkuz.exe");
    EXPECT_EQ(FileBytes(mods / "tzlcfg" / "tzlpkuz.cfg"), Bytes(8, 0));
    drv->click(101);  // Create Directories
    drv->click(103);  // Overwrite Existing
    drv->click(5);    // Save Config
    Close();
    EXPECT_EQ(FileBytes(mods / "tzlcfg" / "tzlpkuz.cfg"), (Bytes{1, 0, 0, 0, 1, 0, 0, 0}));

    dlg = Open("tzlpkuz.exe");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 101), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 103), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 100), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 102), 0u);
    Close();
    ExpectNothingShown();
}

}  // namespace

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_temp_dir.h"
#include "runtime/runtime.h"
#include "support/test_program.h"
#include "tools/recorder_log.h"

namespace tz {
namespace {

// The program body is global to the test support, while runtime and sink are made afresh for each
// test.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<Runtime>(test::defaultOptions());
        runtime->registerBuiltinModule(test::testProgramDescriptor());
        sink = std::make_unique<test::Sink>();
    }
    // The sink is a window of the runtime, so it goes first. The body is cleared last because it
    // may hold references to locals of a test that has ended.
    void TearDown() override {
        sink.reset();
        runtime.reset();
        test::setProgramBody({});
    }
    // Builds a command line such as "TESTPRGA 12", where the number is the sink's window handle
    // that the test program reads with atoi and reports to.
    std::string line(const char* program) { return std::string(program) + " " + std::to_string(sink->hwnd()); }

    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<test::Sink> sink;
};

TEST_F(RuntimeTest, TwoProgramsShareOneLibraryWhichStartsZeroedAfterUnloading) {
    ASSERT_GE(WinExec(line("TESTPRGA").c_str(), SW_SHOW), 32u);
    ASSERT_GE(WinExec(line("testprgb.exe").c_str(), SW_SHOW), 32u);
    runtime->runUntilIdle();
    ASSERT_EQ(sink->messages().size(), 2u);
    EXPECT_EQ(sink->messages()[0].wParam, 1);
    EXPECT_EQ(sink->messages()[1].wParam, 2);  // the second program saw the first one's bump

    // Both ended: the library is gone from the process, not only from the runtime's table.
    EXPECT_FALSE(runtime->modules().isLoaded("TESTLIB"));
    std::string path = std::string(TAZLE_TEST_MODULE_DIR) + "/testlib.dll";
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr);
    if (still)
        dlclose(still);

    sink->clear();
    ASSERT_GE(WinExec(line("TESTPRGA").c_str(), SW_SHOW), 32u);
    runtime->runUntilIdle();
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].wParam, 1);
}

TEST_F(RuntimeTest, WinExecOfAModuleReturnsBeforeTheTaskRuns) {
    bool ran = false;
    test::setProgramBody([&](HINSTANCE, HINSTANCE, LPSTR, int) {
        ran = true;
        return 0;
    });
    // A result of 32 or more is an instance handle; smaller values are error codes.
    UINT instance = WinExec("TESTPROG", SW_SHOW);
    EXPECT_GE(instance, 32u);
    EXPECT_FALSE(ran);
    runtime->runUntilIdle();
    EXPECT_TRUE(ran);
}

TEST_F(RuntimeTest, ASecondStartOfARunningModuleGetsTheRunningInstance) {
    HWND report = sink->hwnd();
    test::setProgramBody([report](HINSTANCE hInstance, HINSTANCE hPrev, LPSTR cmd, int) {
        SendMessage(report, WM_USER, hInstance, static_cast<LPARAM>(hPrev));
        if (std::string(cmd) == "stay") {
            MSG msg;
            while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
        }
        return 0;
    });
    UINT first = WinExec("TESTPROG stay", SW_SHOW);
    runtime->runUntilIdle();
    UINT second = WinExec("TESTPROG", SW_SHOW);
    runtime->runUntilIdle();
    ASSERT_EQ(sink->messages().size(), 2u);
    EXPECT_EQ(sink->messages()[0].lParam, 0);
    EXPECT_EQ(sink->messages()[1].wParam, second);
    EXPECT_EQ(sink->messages()[1].lParam, static_cast<LPARAM>(first));
}

// An empty line is answered like an unknown name, not with an error of its own.
TEST_F(RuntimeTest, AMissingProgramGivesFileNotFound) {
    EXPECT_EQ(WinExec("no-such-program-anywhere-here a b", SW_SHOW), EXEC_FILE_NOT_FOUND);
    EXPECT_EQ(WinExec("", SW_SHOW), EXEC_FILE_NOT_FOUND);
}

TEST_F(RuntimeTest, ALibraryIsNoProgram) {
    EXPECT_EQ(WinExec("TESTLIB", SW_SHOW), EXEC_NOT_A_PROGRAM);
}

TEST_F(RuntimeTest, ExportsAreFoundByNameWithoutRegardToCaseAndByOrdinal) {
    HINSTANCE lib = LoadLibrary("TESTLIB");
    ASSERT_GE(lib, 32);
    FARPROC byName = GetProcAddress(lib, "TestLibBump");
    EXPECT_NE(byName, nullptr);
    // Ordinal 1 is the number that the library's export table gives to TESTLIBBUMP, so both ways
    // must reach the same address.
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(1)), byName);
    EXPECT_EQ(GetProcAddress(lib, "NoSuchEntry"), nullptr);
    FreeLibrary(lib);
}

// With 5 bytes there is room for 4 characters and the terminator, and the result counts the
// characters without it. An unknown id returns 0 and also empties the buffer, so old text does not
// linger.
TEST_F(RuntimeTest, LoadStringCopiesAtMostTheSizeLessOne) {
    HINSTANCE prog = GetModuleHandle("TESTPROG");
    char buf[5] = "xxxx";
    EXPECT_EQ(LoadString(prog, 7, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "a st");
    EXPECT_EQ(LoadString(prog, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

// Only the form of the path is checked, a letter followed by ":\", because the letter depends on
// how the drives are mapped.
TEST_F(RuntimeTest, GetModuleFileNameIsADosPath) {
    HINSTANCE lib = LoadLibrary("TESTLIB");
    char buf[128];
    int n = GetModuleFileName(lib, buf, sizeof buf);
    ASSERT_GT(n, 3);
    EXPECT_EQ(std::string(buf).substr(1, 2), ":\\");
    EXPECT_NE(std::string(buf).find("testlib.dll"), std::string::npos);
    EXPECT_EQ(std::string(buf).find('/'), std::string::npos);
    FreeLibrary(lib);
}

TEST_F(RuntimeTest, AStalePointerPastGlobalUnlockPointsAtMovedStorage) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    auto* first = static_cast<char*>(GlobalLock(h));
    first[0] = 'x';
    GlobalUnlock(h);
    auto* second = static_cast<char*>(GlobalLock(h));
    EXPECT_NE(first, second);  // moved: an old pointer no longer reaches the block
    EXPECT_EQ(second[0], 'x');
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

// The tree holds bin/pkzip, a link to the recorder program, and disk, which becomes drive D:.
// Since tmp is declared first, it is destroyed after the runtime that uses its directories.
class OutsideProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp.path();
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "disk" / "work");
        // The link's name is what the runtime looks for in programPath, so a command for pkzip
        // runs the recorder instead.
        std::filesystem::create_symlink(test::recorderProgram(), root / "bin" / "pkzip");
        log = root / "log.txt";
        ::setenv("RECORDER_LOG", log.c_str(), 1);
        RuntimeOptions o = test::defaultOptions();
        o.drives = {{'D', root / "disk"}};
        o.programPath = {root / "bin"};
        runtime = std::make_unique<Runtime>(o);
    }
    void TearDown() override {
        runtime.reset();
        ::unsetenv("RECORDER_LOG");
    }
    test::TempDir tmp;
    std::filesystem::path root, log;
    std::unique_ptr<Runtime> runtime;
};

TEST_F(OutsideProgramTest, RunsInTheMappedDirectoryWithBlankSplitArgumentsAndNoShell) {
    ASSERT_EQ(DosSelectDisk(3), 26);
    ASSERT_EQ(DosChangeDir("\\WORK"), 0) << "found without regard to case";
    const char* line = "pkzip -a x;rm -rf ~  $(touch gotcha) `id` D:\\tmp ";
    ASSERT_GE(WinExec(line, SW_SHOW), 32u);
    runtime->waitForPrograms();
    auto records = test::readRecorderLog(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args(),
              (std::vector<std::string>{"-a", "x;rm", "-rf", "~", "$(touch", "gotcha)", "`id`", "D:\\tmp"}));
    EXPECT_EQ(std::filesystem::path(records[0].cwd), root / "disk" / "work");
    EXPECT_EQ(records[0].envValue("TAZLE_COMMAND_LINE"), std::string(line));
    EXPECT_NE(records[0].envValue("TAZLE_DRIVES")->find("D=" + (root / "disk").string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "disk" / "work" / "gotcha"));
    ASSERT_EQ(runtime->startedPrograms().size(), 1u);
    EXPECT_EQ(runtime->startedPrograms()[0].commandLine, line);
}

TEST_F(OutsideProgramTest, DriveSelectionOfAnUnmappedLetterLeavesTheDriveUnchanged) {
    BYTE before = DosGetCurrentDisk();
    DosSelectDisk(16);  // Q: has no mapping
    EXPECT_EQ(DosGetCurrentDisk(), before);
    DosSelectDisk(3);
    EXPECT_EQ(DosGetCurrentDisk(), 3);
    EXPECT_NE(DosChangeDir("\\NOWHERE"), 0);
}

// With no write bit on the file, opening for writing fails while reading works, also under a name
// in another case. Creating a file does not create its missing directory.
TEST_F(OutsideProgramTest, FilesHonourTheHostsWriteBitsAsTheOldAttributes) {
    auto file = root / "disk" / "RO.TXT";
    { std::ofstream(file) << "x"; }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("D:\\RO.TXT", &of, OF_READWRITE), HFILE_ERROR);
    HFILE h = OpenFile("D:\\ro.txt", &of, OF_READ);
    EXPECT_NE(h, HFILE_ERROR);
    _lclose(h);
    EXPECT_EQ(OpenFile("D:\\MISSING\\NEW.TXT", &of, OF_CREATE | OF_READWRITE), HFILE_ERROR);
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

TEST(RuntimeDrives, TheModuleDirectoryIsAlwaysReachableAndTheRuntimeSaysWhichLetter) {
    // C: on a directory of its own, which covers no part of the build tree.
    test::TempDir elsewhere;
    RuntimeOptions o = test::defaultOptions();
    // Giving C: away leaves D: as the letter for the module directory, which becomes the root of
    // that drive; hence "D:\testlib.dll" with no directories between.
    o.drives = {{'C', elsewhere.path()}};
    Runtime runtime(o);
    EXPECT_NE(runtime.notice().find("drive D: is the module directory"), std::string::npos) << runtime.notice();
    HINSTANCE lib = LoadLibrary("TESTLIB");
    char buf[128];
    ASSERT_GT(GetModuleFileName(lib, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), "D:\\testlib.dll");
    FreeLibrary(lib);
}

// The starting values 0 and true are the opposite of what is expected, so a dialog that never ran
// cannot pass unnoticed.
TEST_F(RuntimeTest, DialogBoxGivesMinusOneForAMissingTemplateAndDisablesItsOwnerMeanwhile) {
    int missing = 0;
    bool ownerEnabledInside = true;
    test::setProgramBody([&](HINSTANCE hInst, HINSTANCE, LPSTR, int) {
        missing = DialogBox(hInst, "NO_SUCH_DIALOG", 0, nullptr);
        HWND owner = CreateWindow("TESTSINK", "owner", WS_VISIBLE, 0, 0, 5, 5, 0, 0, hInst, nullptr);
        // The dialog procedure must be a plain function pointer and so can capture nothing; these
        // statics carry the result's address and the owner's handle into it.
        static bool* seen;
        static HWND ownerHandle;
        seen = &ownerEnabledInside;
        ownerHandle = owner;
        DialogBox(hInst, test::kEditsDialog, owner, AsFarProc(+[](HWND hDlg, UINT m, WPARAM, LPARAM) -> BOOL {
                      if (m == WM_INITDIALOG) {
                          *seen = IsWindowEnabled(ownerHandle) != FALSE;
                          // Ending the dialog during its initialisation lets DialogBox return
                          // without any input, after which the owner must be enabled again.
                          EndDialog(hDlg, 0);
                      }
                      return m == WM_INITDIALOG;
                  }));
        EXPECT_TRUE(IsWindowEnabled(owner));
        DestroyWindow(owner);
        return 0;
    });
    ASSERT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
    runtime->runUntilIdle();
    EXPECT_EQ(missing, -1);
    EXPECT_FALSE(ownerEnabledInside);
}

}  // namespace
}  // namespace tz

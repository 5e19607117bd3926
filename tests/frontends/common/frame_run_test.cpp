// The frame end to end, through a small front-end built into the test: set-up with the host's
// numbers and paths, the working buffers, the single instance, the dialog's result, the
// run-and-report step and teardown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "frontend_env.h"
#include "kernel/global_heap.h"
#include "test_frontend.h"
#include "tzlapp.h"

namespace {

namespace fs = std::filesystem;
using tzfe::ActiveCaption;

constexpr const char* kMsgCaption = "Tazle! Application Message";

class FrameRun : public ::testing::Test {
protected:
    void SetUp() override {
        tree.recorderAs("pkzip");
        fs::create_directories(tree.c / "DOCS");
        fs::create_directories(tree.d / "ARC");
        rt = std::make_unique<tz::Runtime>(tree.options(tree.buildModules()));
        rt->registerBuiltinModule(TestFrontendDescriptor());
        drv = std::make_unique<tz::HeadlessDriver>(*rt);
        SETTAZLEPATHS("\\DOCS", "\\ARC", "C:", "D:");
        gTestCommand = "pkzip ";
        gTestPassword.clear();
        gTestTail = "-a D:\\ARC\\tmp ";
        gTestRefusal = CMD_OK;
        gDoAppRuns = 0;
        gDoAppResult = 99;
        blocksBefore = rt->heap().blockCount();
    }
    void TearDown() override {
        drv.reset();
        rt.reset();
        SETTAZLEPATHS(nullptr, nullptr, nullptr, nullptr);
    }
    void Start(const char* line) {
        ASSERT_GE(WinExec(line, SW_SHOW), 32u);
        rt->runUntilIdle();
        if (hWndTazleApp)
            hHidden = hWndTazleApp;
    }
    // After the front-end has ended: nothing of it is left.
    void ExpectAllGivenBack() {
        EXPECT_FALSE(rt->anyTaskAlive());
        EXPECT_EQ(rt->heap().blockCount(), blocksBefore);
        EXPECT_EQ(hWndTazleApp, 0);
        if (hHidden) {
            EXPECT_FALSE(IsWindow(hHidden));
        }
        EXPECT_EQ(lpCmdLine, nullptr);
        EXPECT_EQ(hCmdLine, 0);
        EXPECT_EQ(lpBuf, nullptr);
    }

    tzfe::TempTree tree;
    std::unique_ptr<tz::Runtime> rt;
    std::unique_ptr<tz::HeadlessDriver> drv;
    std::size_t blocksBefore = 0;
    HWND hHidden = 0;
};

TEST_F(FrameRun, SetUpReadsTheNumbersFetchesThePathsAndLocksTheBuffers) {
    Start("TZLTEST 620 516");
    ASSERT_EQ(ActiveCaption(), "Setup Test");
    EXPECT_EQ(hInstTazle, 620);
    EXPECT_EQ(hDlgTazle, 516);
    EXPECT_STREQ(lpSrcPath, "C:\\DOCS");
    EXPECT_STREQ(lpDstPath, "D:\\ARC");
    EXPECT_STREQ(lpDlgName, "TEST_DIALOG");
    EXPECT_TRUE(IsWindow(hWndTazleApp));
    char title[32] = "";
    GetWindowText(hWndTazleApp, title, sizeof title);
    EXPECT_STREQ(title, "TzlTest");
    // Every buffer of the table, with its size, locked once and kept locked.
    for (int i = 0; i < nWorkBufs; i++) {
        HGLOBAL h = *aWorkBufs[i].phBuf;
        SCOPED_TRACE("buffer " + std::to_string(i));
        ASSERT_NE(h, 0);
        EXPECT_NE(*aWorkBufs[i].plpBuf, nullptr);
        EXPECT_EQ(GlobalSize(h), aWorkBufs[i].wSize);
        EXPECT_EQ(rt->heap().lockCount(h), 1u);
    }
    EXPECT_EQ(GlobalSize(hPassword), 32u);
    // Allocated in table order.
    for (int i = 1; i < nWorkBufs; i++) EXPECT_LT(*aWorkBufs[i - 1].phBuf, *aWorkBufs[i].phBuf);
    EXPECT_EQ(Config.t_one, 1);  // the start-up values
    EXPECT_EQ(Config.t_three, 3);
    drv->click(IDCANCEL);
    ExpectAllGivenBack();
}

TEST_F(FrameRun, CancelRunsNothing) {
    Start("TZLTEST 620 516");
    drv->click(IDCANCEL);
    EXPECT_EQ(gDoAppRuns, 0);
    EXPECT_TRUE(rt->startedPrograms().empty());
    EXPECT_TRUE(rt->messageBoxes().empty());
    ExpectAllGivenBack();
}

TEST_F(FrameRun, OkRunsTheCommandInTheSourceDirectory) {
    Start("TZLTEST 620 516");
    drv->click(IDOK);
    rt->waitForPrograms();
    EXPECT_EQ(gDoAppRuns, 1);
    EXPECT_EQ(gDoAppResult, 0);
    ASSERT_EQ(rt->startedPrograms().size(), 1u);
    EXPECT_EQ(rt->startedPrograms()[0].commandLine, "pkzip -a D:\\ARC\\tmp ");
    auto records = tree.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(fs::path(records[0].cwd), fs::canonical(tree.c / "DOCS"));
    EXPECT_TRUE(rt->messageBoxes().empty());
    ExpectAllGivenBack();
}

TEST_F(FrameRun, LaterPathsDoNotReachARunningFrontEnd) {
    Start("TZLTEST 620 516");
    SETTAZLEPATHS("\\OTHER", "\\ELSE", "E:", "F:");
    EXPECT_STREQ(lpSrcPath, "C:\\DOCS");
    EXPECT_STREQ(lpDstPath, "D:\\ARC");
    drv->click(IDCANCEL);
}

TEST_F(FrameRun, ASecondStartEndsAtOnceAndTheFirstGoesOn) {
    Start("TZLTEST 620 516");
    HWND dlg = GetActiveWindow();
    HGLOBAL hFirstCmd = hCmdLine;
    Start("TZLTEST 1 2");
    EXPECT_EQ(GetActiveWindow(), dlg);
    EXPECT_EQ(hInstTazle, 620);  // the second start read nothing
    EXPECT_EQ(hCmdLine, hFirstCmd);
    EXPECT_TRUE(rt->messageBoxes().empty());
    drv->click(IDOK);
    rt->waitForPrograms();
    EXPECT_EQ(gDoAppRuns, 1);
    EXPECT_EQ(rt->startedPrograms().size(), 1u);
    ExpectAllGivenBack();
}

TEST_F(FrameRun, OneNumberGivesTheHostWindowZero) {
    Start("TZLTEST 620");
    ASSERT_EQ(ActiveCaption(), "Setup Test");
    EXPECT_EQ(hInstTazle, 620);
    EXPECT_EQ(hDlgTazle, 0);
    EXPECT_STREQ(lpSrcPath, "C:\\DOCS");  // the paths are still fetched
    drv->click(IDCANCEL);
    ExpectAllGivenBack();
}

TEST_F(FrameRun, AnEmptyCommandLineEndsWithoutADialog) {
    hInstTazle = 77;
    Start("TZLTEST");
    EXPECT_EQ(ActiveCaption(), "");
    EXPECT_EQ(hInstTazle, 77);  // no numbers read
    EXPECT_EQ(gDoAppRuns, 0);
    EXPECT_TRUE(rt->messageBoxes().empty());
    EXPECT_TRUE(rt->startedPrograms().empty());
    ExpectAllGivenBack();
}

TEST_F(FrameRun, AFailedStartShowsTheWholeCommandWithThePasswordHidden) {
    gTestCommand = "nosuchzip -a ";
    gTestPassword = "abcde";
    gTestTail = "D:\\ARC\\tmp ";
    Start("TZLTEST 620 516");
    drv->click(IDOK);
    ASSERT_EQ(rt->messageBoxes().size(), 1u);
    const tz::MessageBoxRecord& m = rt->messageBoxes()[0];
    EXPECT_EQ(m.caption, kMsgCaption);
    EXPECT_EQ(m.text, "Could NOT run file nosuchzip -a -s***** D:\\ARC\\tmp ");
    EXPECT_EQ(m.type, MB_OK);
    EXPECT_STREQ(lpCmdLine, "nosuchzip -a -sabcde D:\\ARC\\tmp ");  // the command is not changed
    ASSERT_TRUE(drv->click(IDOK)) << drv->error();                  // the message's own OK
    EXPECT_EQ(gDoAppResult, -1);
    EXPECT_EQ(rt->messageBoxes().size(), 1u);
    ExpectAllGivenBack();
}

TEST_F(FrameRun, AFailedStartWithoutPasswordShowsTheCommandAsItIs) {
    gTestCommand = "nosuchzip -s";  // "-s" without a password given as one: nothing to hide
    gTestTail = "x";
    Start("TZLTEST 620 516");
    drv->click(IDOK);
    ASSERT_EQ(rt->messageBoxes().size(), 1u);
    EXPECT_EQ(rt->messageBoxes()[0].text, "Could NOT run file nosuchzip -sx");
    drv->key("enter");
    EXPECT_EQ(gDoAppResult, -1);
}

TEST_F(FrameRun, ACommandThatWouldNotFitIsRefusedWithAMessage) {
    gTestTail = std::string(130, 'x');
    Start("TZLTEST 620 516");
    drv->click(IDOK);
    ASSERT_EQ(rt->messageBoxes().size(), 1u);
    EXPECT_EQ(rt->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_EQ(rt->messageBoxes()[0].text, szCmdTooLong);
    drv->key("enter");
    rt->waitForPrograms();
    EXPECT_EQ(gDoAppResult, -1);
    EXPECT_TRUE(rt->startedPrograms().empty());
    ExpectAllGivenBack();
}

// The field what becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct RefusalCase {
    const char* what;
    int refusal;
    const char* message;
};

class FrameRefusal : public FrameRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FrameRefusal, IsToldUnderTheFrameCaptionAndStartsNothing) {
    gTestRefusal = GetParam().refusal;
    Start("TZLTEST 620 516");
    drv->click(IDOK);
    ASSERT_EQ(rt->messageBoxes().size(), 1u);
    EXPECT_EQ(rt->messageBoxes()[0].caption, kMsgCaption);
    EXPECT_EQ(rt->messageBoxes()[0].text, GetParam().message);
    EXPECT_EQ(rt->messageBoxes()[0].type, MB_OK);
    EXPECT_TRUE(rt->anyTaskAlive());  // until the user closes the message
    drv->key("enter");
    rt->waitForPrograms();
    EXPECT_EQ(gDoAppResult, -1);
    EXPECT_TRUE(rt->startedPrograms().empty());
    EXPECT_TRUE(tree.records().empty());
    ExpectAllGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FrameRefusal,
    ::testing::Values(
        RefusalCase{"TooLong", CMD_TOOLONG, szCmdTooLong},
        RefusalCase{"NoSource", CMD_NOSOURCE, "The source path is empty, so the command was not run."},
        RefusalCase{"NoDestination", CMD_NODEST, "The destination path is empty, so the command was not run."},
        RefusalCase{"PasswordWithABlank", CMD_PASSBLANK,
                    "The password holds a blank, which the archiver would take as the end of the password, so the "
                    "command was not run. Choose a password without blanks."}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- the check boxes of the dialogs -----------------------------------------------------------

TEST_F(FrameRun, ToggleCheckTurnsAnyValueButZeroOffAndShowsTheField) {
    HWND hParent = CreateWindow("STATIC", "", 0, 0, 0, 40, 20, 0, 0, 0, nullptr);
    ASSERT_NE(hParent, 0);
    HWND hBox =
        CreateWindow("BUTTON", "Box", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 0, 20, 8, hParent, 21, 0, nullptr);
    ASSERT_NE(hBox, 0);
    struct Step {
        SHORT before;
        SHORT after;
    };
    for (Step s : {Step{0, 1}, Step{1, 0}, Step{2, 0}, Step{-1, 0}}) {
        SHORT nField = s.before;
        ToggleCheck(hParent, 21, &nField);
        EXPECT_EQ(nField, s.after) << "from " << s.before;
        EXPECT_EQ(IsDlgButtonChecked(hParent, 21), static_cast<UINT>(s.after)) << "from " << s.before;
    }
    DestroyWindow(hParent);
}

// ---- win_chdir over the DOS services, from the test's own task -----------------------------

class ChangeDir : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tree.c / "DOS");
        fs::create_directories(tree.d / "DOS");
        fs::create_directories(tree.d / "UTIL");
        rt = std::make_unique<tz::Runtime>(tree.options(tree.buildModules()));
        // Start on D:\UTIL, with C:'s current directory at its root.
        DosSelectDisk(3);
        ASSERT_EQ(DosChangeDir("\\UTIL"), 0);
    }
    const tz::dos::DosState& State() { return rt->currentTask().dos; }
    std::string Dir(int drive) { return State().currentDirs[static_cast<std::size_t>(drive)]; }

    tzfe::TempTree tree;
    std::unique_ptr<tz::Runtime> rt;
};

TEST_F(ChangeDir, DriveLetterAndColonOnly) {
    ASSERT_EQ(DosChangeDir("C:\\DOS"), 0);  // C:'s own current directory, not the current drive
    EXPECT_EQ(win_chdir("c:"), 1);
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    EXPECT_EQ(Dir(2), "\\DOS");  // unchanged
    EXPECT_EQ(Dir(3), "\\UTIL");
}

TEST_F(ChangeDir, AFullPathChangesDriveAndDirectory) {
    EXPECT_EQ(win_chdir("C:\\DOS"), 1);
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    EXPECT_EQ(Dir(2), "\\DOS");
    EXPECT_EQ(Dir(3), "\\UTIL");
}

TEST_F(ChangeDir, APathWithoutADriveChangesOnlyTheCurrentDrivesDirectory) {
    EXPECT_EQ(win_chdir("\\DOS"), 1);
    EXPECT_EQ(DosGetCurrentDisk(), 3);
    EXPECT_EQ(Dir(3), "\\DOS");
    EXPECT_EQ(Dir(2), "\\");
}

TEST_F(ChangeDir, ADriveThatDoesNotExistChangesNothing) {
    tz::dos::DosState before = State();
    EXPECT_EQ(win_chdir("Q:\\DOS"), 0);
    EXPECT_EQ(win_chdir("q:"), 0);
    EXPECT_EQ(win_chdir("1:\\DOS"), 0);  // no letter: names no drive
    EXPECT_TRUE(State() == before);
}

TEST_F(ChangeDir, AMissingDirectoryFailsButTheDriveHasChanged) {
    EXPECT_EQ(win_chdir("C:\\MISSING"), 0);
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    EXPECT_EQ(Dir(2), "\\");
    EXPECT_EQ(Dir(3), "\\UTIL");
}

TEST_F(ChangeDir, RelativeAndEmptyPaths) {
    ASSERT_EQ(win_chdir("D:\\"), 1);
    EXPECT_EQ(win_chdir("DOS"), 1);  // relative to the current directory
    EXPECT_EQ(Dir(3), "\\DOS");
    EXPECT_EQ(win_chdir(""), 0);
    EXPECT_EQ(Dir(3), "\\DOS");
}

}  // namespace

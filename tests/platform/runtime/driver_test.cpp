// The driver interface: the null driver ends what is open when no input can come, and a driver's
// program window is known again by its handle in the program's record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/driver.h"
#include "runtime/runtime.h"
#include "platform/dos_temp_dir.h"
#include "support/test_program.h"
#include "tools/recorder_log.h"

namespace tz {
namespace {

// Globals, because a dialog procedure is a plain function and cannot capture the fixture. SetUp
// clears them, since they outlive a single test.
std::vector<int> gCommands;
std::string gFieldAtEnd;

BOOL RecordingDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        gCommands.push_back(static_cast<int>(wParam));
        char text[64] = "";
        // The field is read before EndDialog, while the dialog and its controls still exist.
        GetDlgItemText(hDlg, 10, text, sizeof text);
        gFieldAtEnd = text;
        EndDialog(hDlg, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

class NullDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCommands.clear();
        gFieldAtEnd.clear();
        // The order matters: WinExec needs a runtime, and the body must be set before TESTPROG is
        // started, as it supplies what that program does.
        runtime = test::makeTestRuntime();
        test::setProgramBody(test::editsDialogBody(RecordingDlgProc, [this](int r) { result = r; }));
        ASSERT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
    }
    void TearDown() override {
        // The runtime goes first, because the program body holds a lambda that captures this
        // fixture and may be in use until the runtime is gone.
        runtime.reset();
        test::setProgramBody({});
    }
    std::unique_ptr<Runtime> runtime;
    // Neither IDOK nor IDCANCEL, so a dialog that never returned cannot pass for one that ended.
    int result = -100;
};

TEST_F(NullDriverTest, WithNoInputTheDialogEndsAsEscAndTheRunStops) {
    NullDriver none;
    EXPECT_TRUE(runtime->run(none));
    EXPECT_EQ(gCommands, std::vector<int>{IDCANCEL});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(runtime->anyTaskAlive());
}

// Types what it was given, then has no more input.
class TypingDriver : public NullDriver {
public:
    explicit TypingDriver(std::string text) : text_(std::move(text)) {}
    bool run(Runtime& runtime) override {
        // Lets the program open its dialog and settle first, so the keys have a window to go to.
        runtime.runUntilIdle();
        for (char c : text_) {
            InputEvent e;
            // Virtual keys for letters are the capital letters' codes: 'c' - 'a' + 'A' is 'C'.
            // This holds for a to z only, so the text must be lower case.
            e.vk = static_cast<WORD>(c - 'a' + 'A');
            e.ch = c;
            runtime.postInput(e);
            // The same event is sent again as the key's release. Its character is cleared so that
            // only the press carries text.
            e.down = false;
            e.ch = 0;
            runtime.postInput(e);
        }
        runtime.runUntilIdle();
        // The dialog is still open at this point; it is Runtime::run that ends it afterwards,
        // which the test sees as IDCANCEL.
        return true;
    }

private:
    std::string text_;
};

TEST_F(NullDriverTest, WhenADriversInputRunsOutTheDialogEndsWithWhatWasTyped) {
    TypingDriver typing("abc");
    EXPECT_TRUE(runtime->run(typing));
    EXPECT_EQ(gCommands, std::vector<int>{IDCANCEL});
    EXPECT_EQ(gFieldAtEnd, "abc");
    EXPECT_FALSE(runtime->anyTaskAlive());
}

// Gives every outside program a window of its own, numbered from 41.
class WindowingDriver : public NullDriver {
public:
    bool run(Runtime& runtime) override {
        runtime.runUntilIdle();
        // Started from inside run(), while this driver is the runtime's driver, so that
        // openProgramWindow below is asked for the window.
        started = WinExec(command.c_str(), SW_SHOW);
        runtime.waitForPrograms();
        return true;
    }
    std::optional<ProgramWindow> openProgramWindow(std::string_view shownCommandLine) override {
        asked.emplace_back(shownCommandLine);
        // The standard streams are left unset, and the handle is the value before the increment:
        // 41 first, then 42.
        return ProgramWindow{ProgramStdioSet{}, next++};
    }
    std::string command;
    UINT started = 0;
    std::vector<std::string> asked;
    std::uint32_t next = 41;
};

TEST(DriverProgramWindows, AStartedProgramCarriesTheHandleOfTheWindowItsDriverOpened) {
    test::TempDir tmp;
    const std::filesystem::path bin = tmp.path() / "bin";
    std::filesystem::create_directories(bin);
    // The recorder is linked under the name pkzip in the only directory on the program path, so
    // the command finds it instead of a real program.
    std::filesystem::create_symlink(test::recorderProgram(), bin / "pkzip");
    ::setenv("RECORDER_LOG", (tmp.path() / "log.txt").c_str(), 1);
    RuntimeOptions o = test::defaultOptions();
    o.programPath = {bin};
    // Keeps the first five characters, so "pkzip -s secret x.zip" is shown as "pkzip ..." and the
    // driver never receives the arguments.
    o.shownCommandLine = [](std::string_view line) { return std::string(line.substr(0, 5)) + " ..."; };
    {
        // The inner block ends the runtime before RECORDER_LOG is removed from the environment.
        Runtime runtime(o);
        WindowingDriver driver;
        driver.command = "pkzip -s secret x.zip";
        EXPECT_TRUE(runtime.run(driver));
        EXPECT_GE(driver.started, 32u);
        EXPECT_EQ(driver.asked, std::vector<std::string>{"pkzip ..."}) << "the window is titled as the user may see it";
        ASSERT_EQ(runtime.startedPrograms().size(), 1u);
        EXPECT_EQ(runtime.startedPrograms()[0].window, 41u);

        // Without a driver of its own the runtime's null driver opens none.
        ASSERT_GE(WinExec("pkzip y.zip", SW_SHOW), 32u);
        runtime.waitForPrograms();
        ASSERT_EQ(runtime.startedPrograms().size(), 2u);
        // Handle 0 stands for no window, which is why the driver above numbers its own from a
        // nonzero value.
        EXPECT_EQ(runtime.startedPrograms()[1].window, 0u);
    }
    ::unsetenv("RECORDER_LOG");
}

}  // namespace
}  // namespace tz

// The order of messages, as a log compared with a table: what a dialog procedure gets from its
// opening to its end, and the keyboard hooks before the window that gets the key.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "runtime/driver.h"
#include "runtime/runtime.h"
#include "support/test_program.h"

namespace tz {
namespace {

// Dialog procedure, dialog result, hooks and window procedure all write to this one log, so the
// order between them can be compared too.
std::vector<std::string> gLog;

std::string notificationName(WORD code) {
    switch (code) {
        case BN_CLICKED:
            return "BN_CLICKED";
        case EN_SETFOCUS:
            return "EN_SETFOCUS";
        case EN_KILLFOCUS:
            return "EN_KILLFOCUS";
        case EN_CHANGE:
            return "EN_CHANGE";
        case LBN_SELCHANGE:
            return "LBN_SELCHANGE";
        default:
            return std::to_string(code);
    }
}

BOOL LoggingDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            gLog.push_back("WM_INITDIALOG");
            return TRUE;
        case WM_SHOWWINDOW:
            gLog.push_back("WM_SHOWWINDOW");
            return FALSE;
        case WM_COMMAND:
            gLog.push_back("WM_COMMAND " + std::to_string(wParam) + " " +
                           notificationName(HIWORD(static_cast<std::uintptr_t>(lParam))));
            if (wParam == IDOK || wParam == IDCANCEL) {
                const int result = wParam == IDOK ? 7 : 0;
                gLog.push_back("EndDialog " + std::to_string(result));
                EndDialog(hDlg, result);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

std::string joined(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& entry : log) out += "\n  " + entry;
    return out;
}

class MessageOrder : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        runtime = test::makeTestRuntime();
        driver = std::make_unique<HeadlessDriver>(*runtime);
        // The second argument gets the dialog's result, so its entry closes the log of a finished
        // dialog.
        test::setProgramBody(test::editsDialogBody(
            LoggingDlgProc, [](int result) { gLog.push_back("DialogBox " + std::to_string(result)); }));
    }
    void TearDown() override {
        driver.reset();
        runtime.reset();
        test::setProgramBody({});
    }
    // WinExec reports errors as values below 32. A failed assertion here leaves only this
    // function, so the caller has to check the log as well.
    void open() {
        ASSERT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
        // Starting the program isn't enough: the opening messages are complete once the runtime
        // has nothing left to do.
        runtime->runUntilIdle();
    }
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<HeadlessDriver> driver;
};

struct DialogCase {
    const char* name;
    std::function<void(Runtime&, HeadlessDriver&)> steps;
    std::vector<std::string> expected;  // after the opening
};

// The first field gets the focus after the dialog is shown, so its notification comes last.
const std::vector<std::string> kOpening = {"WM_INITDIALOG", "WM_SHOWWINDOW", "WM_COMMAND 10 EN_SETFOCUS"};

TEST_F(MessageOrder, OpeningADialog) {
    open();
    EXPECT_EQ(gLog, kOpening) << "log:" << joined(gLog);
}

TEST_F(MessageOrder, FromTheOpenDialogToItsEnd) {
    const std::vector<DialogCase> cases = {
        {"OK clicked from the first field",
         [](Runtime&, HeadlessDriver& d) { ASSERT_TRUE(d.click(IDOK)); },
         {"WM_COMMAND 10 EN_KILLFOCUS", "WM_COMMAND 1 BN_CLICKED", "EndDialog 7", "DialogBox 7"}},
        {"typed, Tab to the next field, then Enter",
         [](Runtime&, HeadlessDriver& d) {
             // Each character is a change of its own, hence two EN_CHANGE entries.
             d.type("ab");
             ASSERT_TRUE(d.key("Tab"));
             // Enter presses the default button without moving the focus, so field 11 logs no
             // EN_KILLFOCUS, unlike field 10 when OK is clicked.
             ASSERT_TRUE(d.key("Enter"));
         },
         {"WM_COMMAND 10 EN_CHANGE", "WM_COMMAND 10 EN_CHANGE", "WM_COMMAND 10 EN_KILLFOCUS",
          "WM_COMMAND 11 EN_SETFOCUS", "WM_COMMAND 1 BN_CLICKED", "EndDialog 7", "DialogBox 7"}},
        {"focus moved by a click on a field, then Esc",
         [](Runtime&, HeadlessDriver& d) {
             ASSERT_TRUE(d.click(11));
             // Esc arrives as a click on Cancel, id 2, and also leaves the focus where it is.
             ASSERT_TRUE(d.key("Esc"));
         },
         {"WM_COMMAND 10 EN_KILLFOCUS", "WM_COMMAND 11 EN_SETFOCUS", "WM_COMMAND 2 BN_CLICKED", "EndDialog 0",
          "DialogBox 0"}},
        {"a check box clicked, then Cancel clicked",
         [](Runtime&, HeadlessDriver& d) {
             ASSERT_TRUE(d.click(21));
             // The focus was on the check box by now, so this second click logs no EN_KILLFOCUS.
             ASSERT_TRUE(d.click(IDCANCEL));
         },
         {"WM_COMMAND 10 EN_KILLFOCUS", "WM_COMMAND 21 BN_CLICKED", "WM_COMMAND 2 BN_CLICKED", "EndDialog 0",
          "DialogBox 0"}},
        {"no more input: the null driver's run ends it as Esc",
         [](Runtime& rt, HeadlessDriver&) {
             NullDriver none;
             ASSERT_TRUE(rt.run(none));
         },
         {"WM_COMMAND 2 BN_CLICKED", "EndDialog 0", "DialogBox 0"}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once for the whole test, so each case rebuilds the fixture
        // itself. The last one is left to the framework's own TearDown.
        TearDown();
        SetUp();
        open();
        ASSERT_EQ(gLog, kOpening) << "log:" << joined(gLog);
        // Drops the opening, so that a case lists only what its steps cause.
        gLog.clear();
        c.steps(*runtime, *driver);
        EXPECT_EQ(gLog, c.expected) << "log:" << joined(gLog);
        // The program has to end along with its dialog in each case.
        EXPECT_FALSE(runtime->anyTaskAlive());
    }
}

// ---- the hook chain ----------------------------------------------------------------------------------

FARPROC gNext[3];
int gSwallowIn = 0;  // the hook that swallows, 0: none

template <int N>
LRESULT LoggingHook(int code, WPARAM wParam, LPARAM lParam) {
    gLog.push_back("hook" + std::to_string(N) + (lParam & KF_RELEASE_BIT ? " up " : " down ") + std::to_string(wParam));
    // Hooks are numbered from 1, so 0 matches none and all of them pass the key on.
    if (N == gSwallowIn)
        return 1;
    return DefHookProc(code, wParam, lParam, &gNext[N - 1]);
}

// Logs nothing but key messages, so creating the window and giving it the focus leave the log
// empty.
LRESULT LoggingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN)
        gLog.push_back("WM_KEYDOWN " + std::to_string(wParam));
    else if (message == WM_KEYUP)
        gLog.push_back("WM_KEYUP " + std::to_string(wParam));
    else if (message == WM_CHAR)
        gLog.push_back("WM_CHAR " + std::to_string(wParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

struct HookCase {
    const char* name;
    int swallowIn;
    int unhook;  // the hook taken out before the key, 0: none
    std::vector<std::string> expected;
};

TEST(HookChainOrder, HooksRunNewestFirstBeforeTheWindowThatGetsTheKey) {
    const std::vector<HookCase> cases = {
        {"all pass it on",
         0,
         0,
         {"hook3 down 65", "hook2 down 65", "hook1 down 65", "WM_KEYDOWN 65", "WM_CHAR 97", "hook3 up 65",
          "hook2 up 65", "hook1 up 65", "WM_KEYUP 65"}},
        {"the middle one swallows", 2, 0, {"hook3 down 65", "hook2 down 65", "hook3 up 65", "hook2 up 65"}},
        {"the newest swallows", 3, 0, {"hook3 down 65", "hook3 up 65"}},
        {"the middle one taken out",
         0,
         2,
         {"hook3 down 65", "hook1 down 65", "WM_KEYDOWN 65", "WM_CHAR 97", "hook3 up 65", "hook1 up 65",
          "WM_KEYUP 65"}},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        gSwallowIn = c.swallowIn;
        Runtime runtime(test::defaultOptions());
        HeadlessDriver driver(runtime);
        WNDCLASS wc{};
        wc.lpfnWndProc = LoggingWindowProc;
        wc.lpszClassName = "KEYLOG";
        RegisterClass(&wc);
        HWND window = CreateWindow("KEYLOG", "keys", WS_VISIBLE, 0, 0, 10, 3, 0, 0, 0, nullptr);
        SetFocus(window);
        gNext[0] = SetWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<1>));
        gNext[1] = SetWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<2>));
        gNext[2] = SetWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<3>));
        if (c.unhook == 2) {
            UnhookWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<2>));
            gNext[2] = gNext[1];  // what the newer hook now calls, as it would be told
        }
        ASSERT_TRUE(driver.key("A"));
        EXPECT_EQ(gLog, c.expected) << "log:" << joined(gLog);
        UnhookWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<1>));
        UnhookWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<3>));
        if (c.unhook != 2)
            UnhookWindowsHook(WH_KEYBOARD, AsFarProc(LoggingHook<2>));
        DestroyWindow(window);
    }
    gSwallowIn = 0;
}

}  // namespace
}  // namespace tz

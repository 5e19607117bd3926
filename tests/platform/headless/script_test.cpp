#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "drivers/headless/headless_driver.h"
#include "drivers/headless/key_names.h"
#include "drivers/headless/script.h"
#include "runtime/runtime.h"
#include "support/test_program.h"

namespace tz {
namespace {

TEST(ScriptParse, BadLinesNameTheirLineAndWhatIsWrong) {
    struct Case {
        const char* script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"key F5\nfrobnicate 3\n", 2, "unknown command \"frobnicate\""},
        {"# a comment\n\nkey F99\n", 3, "unknown key \"F99\""},
        {"set 140\n", 1, "set takes 2 arguments, not 1"},
        {"click abc\n", 1, "\"abc\" is no control id"},
        {"type \"open\n", 1, "a quoted word is not closed"},
        {"press ctrl+A\n", 1, "unknown key \"ctrl+A\""},
        {"wait now\n", 1, "wait takes 0 arguments, not 1"},
        {"click 70000\n", 1, "\"70000\" is no control id"},
        {"resize 80\n", 1, "resize takes 2 arguments, not 1"},
        {"resize 80 0\n", 1, "resize takes a width and a height of 1 to 1000 cells"},
        {"resize wide 24\n", 1, "resize takes a width and a height of 1 to 1000 cells"},
        {"dblpick x \"A\"\n", 1, "\"x\" is no control id"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.script);
        ScriptError error;
        EXPECT_FALSE(parseScript(in, &error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.message, c.message) << c.script;
    }
}

TEST(ScriptParse, QuotedWordsHoldBlanksAndCommentsEndLines) {
    // Covers a comment after a command, leading blanks, and \" for a quote inside a quoted word.
    // The blank in "two words" must not split the argument.
    std::istringstream in("set 140 \"two words\"  # the name\n  pick 301 \"a \\\"b\\\"\"\nkey alt+shift+F5\n");
    ScriptError error;
    auto commands = parseScript(in, &error);
    ASSERT_TRUE(commands) << error.text();
    ASSERT_EQ(commands->size(), 3u);
    EXPECT_EQ((*commands)[0].args, (std::vector<std::string>{"140", "two words"}));
    EXPECT_EQ((*commands)[1].args, (std::vector<std::string>{"301", "a \"b\""}));
    EXPECT_EQ((*commands)[1].line, 2);
}

TEST(KeyNames, ChordsParseAndNameEachOther) {
    struct Case {
        const char* text;
        WORD vk;
        bool alt, ctrl, shift;
    };
    const Case cases[] = {
        {"A", 'A', false, false, false},
        {"5", '5', false, false, false},
        {"F5", VK_F1 + 4, false, false, false},
        {"enter", VK_RETURN, false, false, false},
        {"Esc", VK_ESCAPE, false, false, false},
        {"Num7", VK_NUMPAD0 + 7, false, false, false},
        {"alt+ctrl+shift+F16", VK_F16, true, true, true},
        {"ctrl+Num+", VK_ADD, false, true, false},
    };
    for (const auto& c : cases) {
        auto k = parseKeyChord(c.text);
        ASSERT_TRUE(k) << c.text;
        EXPECT_EQ(k->vk, c.vk) << c.text;
        EXPECT_EQ(k->alt, c.alt) << c.text;
        EXPECT_EQ(k->ctrl, c.ctrl) << c.text;
        EXPECT_EQ(k->shift, c.shift) << c.text;
        WORD mods = static_cast<WORD>((c.alt ? 1 : 0) | (c.shift ? 2 : 0) | (c.ctrl ? 4 : 0));
        auto again = parseKeyChord(keyChordName(c.vk, mods));
        ASSERT_TRUE(again) << keyChordName(c.vk, mods);
        EXPECT_EQ(again->vk, c.vk);
    }
    EXPECT_FALSE(parseKeyChord("F17"));
    EXPECT_FALSE(parseKeyChord("meta+A"));
}

TEST(KeyNames, ModifiersReadInAnyCaseAndANameBeyondTheBoundIsRefused) {
    auto k = parseKeyChord("CtRl+ctrl+ALT+shift+f5");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->vk, VK_F1 + 4);
    EXPECT_TRUE(k->ctrl && k->alt && k->shift);

    // Exactly at the bound: repeated modifiers, then F5 written with leading zeros.
    std::string atBound;
    while (atBound.size() + 5 + 2 <= kMaxKeyNameLength) atBound += "ctrl+";
    atBound += "F" + std::string(kMaxKeyNameLength - atBound.size() - 2, '0') + "5";
    ASSERT_EQ(atBound.size(), kMaxKeyNameLength);
    k = parseKeyChord(atBound);
    ASSERT_TRUE(k) << atBound;
    EXPECT_EQ(k->vk, VK_F1 + 4);
    EXPECT_TRUE(k->ctrl && !k->alt && !k->shift);
    EXPECT_FALSE(parseKeyChord("ctrl+" + atBound)) << "one modifier more is beyond the bound";

    std::string endless;
    for (int i = 0; i < 20000; ++i) endless += "ctrl+";
    EXPECT_FALSE(parseKeyChord(endless + "A"));
    EXPECT_FALSE(virtualKeyOf(std::string(100000, 'F')));
    EXPECT_FALSE(virtualKeyOf("F" + std::string(100000, '0') + "5"));

    std::istringstream in("wait\nkey " + endless + "A\n");
    ScriptError error;
    EXPECT_FALSE(parseScript(in, &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.message.find("unknown key"), std::string::npos) << error.message.substr(0, 200);
    EXPECT_NE(error.message.find("longer than 64 characters"), std::string::npos) << error.message.substr(0, 200);
    EXPECT_LT(error.message.size(), 200u) << "the name is cut in the message";
}

// Ends the dialog with the id of the button used, which DialogBox then returns to the program
// body. Messages it does not handle return FALSE, which leaves them to the dialog manager.
BOOL EndOnCommandProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hDlg, wParam);
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == 20) {
        // Flips the box from its present state, so the single click in the script below leaves it
        // checked.
        CheckDlgButton(hDlg, 20, IsDlgButtonChecked(hDlg, 20) ? 0 : 1);
        return TRUE;
    }
    return FALSE;
}

class ScriptRunTest : public ::testing::Test {
protected:
    // The order matters: the module must be registered and the body set before WinExec starts the
    // program, and the program must run until idle before its dialog can be the active window.
    void SetUp() override {
        runtime = std::make_unique<Runtime>(test::defaultOptions());
        runtime->registerBuiltinModule(test::testProgramDescriptor());
        driver = std::make_unique<HeadlessDriver>(*runtime);
        test::setProgramBody([this](HINSTANCE hInst, HINSTANCE, LPSTR, int) {
            HWND list = 0;
            (void)list;
            // Returns only when the dialog ends, so result keeps its starting value for as long as
            // the dialog is open.
            result = DialogBox(hInst, test::kEditsDialog, 0, AsFarProc(EndOnCommandProc));
            return 0;
        });
        ASSERT_GE(WinExec("TESTPROG", SW_SHOW), 32u);
        runtime->runUntilIdle();
        HWND dlg = GetActiveWindow();
        for (const char* s : {"apple", "banana", "cherry"})
            SendDlgItemMessage(dlg, 31, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // The driver refers to the runtime and goes first. The body goes last because it captures this
    // fixture and the program may still be inside it while the runtime shuts down.
    void TearDown() override {
        driver.reset();
        runtime.reset();
        test::setProgramBody({});
    }
    // Parses the whole script before running any of it, so a syntax error leaves the dialog
    // untouched. Runner and commands are new for each call, but the dialog and its focus carry
    // over to the next one.
    bool run(const std::string& script, ScriptError* error) {
        std::istringstream in(script);
        auto commands = parseScript(in, error);
        if (!commands)
            return false;
        ScriptRunner runner(*driver, out);
        return runner.run(*commands, error);
    }
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<HeadlessDriver> driver;
    std::ostringstream out;
    // Neither IDOK nor IDCANCEL, so -100 means that the dialog has not ended.
    int result = -100;
};

TEST_F(ScriptRunTest, EveryCommandWorksTheDialog) {
    ScriptError error;
    ASSERT_TRUE(
        run("type \"hello\"\n"
            "focus 11\n"
            "type \"pw\"\n"
            "set 10 \"replaced text\"\n"
            "click 20\n"
            "pick 31 \"BAN\"\n"
            "press shift\n"
            "key Tab\n"
            "release shift\n"
            "expect \"Test Edits\"\n"
            "screen\n"
            "wait\n",
            &error))
        << error.text();
    HWND dlg = GetActiveWindow();
    char buf[32];
    GetDlgItemText(dlg, 10, buf, sizeof buf);
    EXPECT_STREQ(buf, "replaced text");
    GetDlgItemText(dlg, 11, buf, sizeof buf);
    EXPECT_STREQ(buf, "pw");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20), 1u);
    EXPECT_GT(SendDlgItemMessage(dlg, 31, LB_GETSEL, 1, 0), 0);
    // Shift+Tab from the list (no tab stop of its own) goes to the tab stop before it.
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 21));
    EXPECT_NE(out.str().find("--- screen\n"), std::string::npos);
    EXPECT_NE(out.str().find("(*) Radio"), std::string::npos);
    EXPECT_NE(out.str().find("\n---\n"), std::string::npos);
    ASSERT_TRUE(run("key Enter\n", &error));
    EXPECT_EQ(result, IDOK);
}

TEST_F(ScriptRunTest, AFailingCommandEndsTheRunWithItsLine) {
    ScriptError error;
    EXPECT_FALSE(run("key A\nclick 999\nkey Enter\n", &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.message, "no control 999 in the active window");
    EXPECT_EQ(result, -100);  // the Enter after it never ran
    EXPECT_FALSE(run("expect \"not on the screen\"\n", &error));
    EXPECT_EQ(error.message, "the screen does not show \"not on the screen\"");
}

TEST_F(ScriptRunTest, TheRuntimeClosesWhatIsOpenAsEscWouldWhenTheScriptEnds) {
    runtime->shutdown();
    // The value can only get here through DialogBox returning, so shutdown ended the dialog
    // properly and let the program body finish.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(runtime->anyTaskAlive());
}

}  // namespace
}  // namespace tz

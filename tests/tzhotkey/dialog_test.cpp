// The setup dialog end to end: DoSetHK run by a host program task, keys fed through the real hook
// chain while the dialog is open, the choice written back into the host's block.
#include "hotkey_env.h"

#include <string>

namespace tzhk {
namespace {

// Differs from the results the tests expect of DoSetHK (-1 refused, 0 cancelled, 1 OK), so 99
// means that the call has not returned.
constexpr int kNotRun = 99;

class SetupDialog : public HotKeyTest {
protected:
    // Opens the dialog for row `user` (from 1), entry `custom`; returns when it waits for input,
    // or when DoSetHK has returned.
    void Open(WORD user, WORD custom, HGLOBAL hmatrix, SHORT nPanels) {
        OpenInto(&result, user, custom, hmatrix, nPanels);
    }
    // The same, with DoSetHK's result in *out (a second dialog has a result of its own).
    void OpenInto(int* out, WORD user, WORD custom, HGLOBAL hmatrix, SHORT nPanels) {
        *out = kNotRun;
        auto setHK = SetHK;
        RunProgram([=] {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "HKOWNER";
            RegisterClass(&wc);
            HWND owner = CreateWindow("HKOWNER", "owner", WS_VISIBLE, 0, 0, 10, 3, 0, 0, 0, nullptr);
            *out = setHK(owner, user, custom, hmatrix, nPanels);
        });
    }
    // Opens the dialog and chooses Cancel: it was open, and ended with 0.
    void OpenAndCancel(WORD user, WORD custom, HGLOBAL hmatrix, SHORT nPanels) {
        Open(user, custom, hmatrix, nPanels);
        ASSERT_TRUE(IsOpen());
        ASSERT_TRUE(driver->click(IDCANCEL));
        EXPECT_EQ(result, 0);
    }
    bool IsOpen() const {
        HWND active = GetActiveWindow();
        char caption[64] = {};
        GetWindowText(active, caption, sizeof(caption));
        return result == kNotRun && std::string(caption) == " Program Hot Keys ";
    }
    std::string Shown() const {
        char text[80] = {};
        GetDlgItemText(GetActiveWindow(), 205, text, sizeof(text));
        return text;
    }

    int result = kNotRun;
};

TEST_F(SetupDialog, OpensWithItsTemplateAndTheEntrysKey) {
    Matrix matrix(2);
    matrix.set(1, 7, 1, 112, HK_ALT | HK_SHIFT | HK_CTRL);
    ASSERT_EQ(In(host, 0, matrix.handle(), 2), hLib);

    Open(2, 7, matrix.handle(), 2);
    ASSERT_TRUE(IsOpen());
    HWND dlg = GetActiveWindow();
    EXPECT_EQ(Shown(), "Alt Ctl Shift F1");
    char text[80];
    const std::pair<int, const char*> items[] = {
        {100, "Program Hot Keys ( ALT, CNTRL, SHIFT ) + Key "},
        {1, "OK"},
        {2, "Cancel"},
        {139, "Hot Keys Selected "},
    };
    for (const auto& [id, expected] : items) {
        GetDlgItemText(dlg, id, text, sizeof(text));
        EXPECT_STREQ(text, expected) << id;
    }
    EXPECT_EQ(runtime->hooks().size(), 3u) << "the capture hook in front of the trap";
    ASSERT_TRUE(driver->click(IDCANCEL));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(runtime->hooks().size(), 2u);
}

TEST_F(SetupDialog, NeverProgrammedEntryShowsNone) {
    Matrix matrix(1);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Open(1, 0, matrix.handle(), 1);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(Shown(), "None");
    ASSERT_TRUE(driver->click(IDCANCEL));
}

TEST_F(SetupDialog, ShowsTheReleasedKeyWithTheModifiersHeld) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);  // a hot key that must not fire while the dialog is open
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Open(1, 1, matrix.handle(), 1);
    ASSERT_TRUE(IsOpen());
    HWND focus = GetFocus();
    Clear();

    ASSERT_TRUE(driver->press("ctrl"));
    ASSERT_TRUE(driver->press("shift"));
    ASSERT_TRUE(driver->press("F5"));
    EXPECT_EQ(Shown(), "None") << "a press chooses nothing";
    ASSERT_TRUE(driver->release("F5"));
    EXPECT_EQ(Shown(), "Ctl Shift F5");
    ASSERT_TRUE(driver->release("shift"));
    EXPECT_EQ(Shown(), "Ctl Shift F5") << "the modifiers themselves are never chosen";
    ASSERT_TRUE(driver->release("ctrl"));
    EXPECT_EQ(Shown(), "Ctl Shift F5");

    ASSERT_TRUE(driver->key("capslock"));
    EXPECT_EQ(Shown(), "Ctl Shift F5");
    ASSERT_TRUE(driver->key("alt+Z"));
    EXPECT_EQ(Shown(), "Alt Z");
    ASSERT_TRUE(driver->key("numlock"));
    EXPECT_EQ(Shown(), "") << "the last released key wins, even one without a name";

    EXPECT_TRUE(Commands().empty()) << "no hot key fires while the dialog is open";
    EXPECT_TRUE(gHostSeen.empty());
    EXPECT_TRUE(gBehindSeen.empty()) << "no later hook sees a key";
    EXPECT_EQ(GetFocus(), focus);
    ASSERT_TRUE(IsOpen());
    ASSERT_TRUE(driver->click(IDCANCEL));
    EXPECT_EQ(result, 0);

    // Closed: the capture hook is gone and the trap works again.
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(SetupDialog, DialogKeysChooseInsteadOfWorkingTheDialog) {
    Matrix matrix(1);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Open(1, 0, matrix.handle(), 1);
    ASSERT_TRUE(IsOpen());
    HWND focus = GetFocus();

    const std::pair<const char*, const char*> keys[] = {
        {"enter", "Return"}, {"esc", "ESC"}, {"tab", "Tab"}, {"shift+tab", "Shift Tab"}, {"space", "Space Bar"},
    };
    for (const auto& [key, shown] : keys) {
        ASSERT_TRUE(driver->key(key));
        EXPECT_EQ(Shown(), shown) << key;
        EXPECT_TRUE(IsOpen()) << key << " does not close the dialog";
        EXPECT_EQ(GetFocus(), focus) << key << " does not move the focus";
    }
    EXPECT_TRUE(gBehindSeen.empty());
    ASSERT_TRUE(driver->click(IDCANCEL));
}

TEST_F(SetupDialog, OtherHookCodesPassOnThroughTheCaptureHook) {
    Matrix matrix(1);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Open(1, 0, matrix.handle(), 1);
    ASSERT_TRUE(IsOpen());
    gBehindResult = 55;
    EXPECT_EQ(runtime->hooks().run(HC_NOREMOVE, 'Q', static_cast<LPARAM>(kReleaseData)), 55);
    ASSERT_EQ(gBehindSeen.size(), 1u);
    EXPECT_EQ(gBehindSeen[0], (HookEvent{HC_NOREMOVE, 'Q', static_cast<LPARAM>(kReleaseData)}));
    EXPECT_EQ(Shown(), "None");
    EXPECT_EQ(runtime->hooks().run(HC_ACTION, 'Q', 0), 1) << "every key event is swallowed";
    EXPECT_EQ(gBehindSeen.size(), 1u);
    ASSERT_TRUE(driver->click(IDCANCEL));
}

TEST_F(SetupDialog, OkWritesTheEntryAndRewritesEveryRowFromTheCopy) {
    Matrix matrix(4, 5 * HK_ROWBYTES);  // a fifth row beyond the rows in force
    matrix.set(0, 0, 1, 120, 0);
    matrix.set(3, 11, 1, 122, HK_CTRL);
    matrix.set(2, 4, 0x1234, 0, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 4), hLib);

    Open(3, 4, matrix.handle(), 4);
    ASSERT_TRUE(IsOpen());
    // Meanwhile the host's block changes, in force and beyond.
    matrix.set(0, 0, 1, 121, 0);
    matrix.set(3, 11, 1, 123, 0);
    matrix.set(4, 0, 0x7777, 0x7777, 0x7777);

    ASSERT_TRUE(driver->press("alt"));
    ASSERT_TRUE(driver->key("A"));
    ASSERT_TRUE(driver->release("alt"));
    EXPECT_EQ(Shown(), "Alt A");
    ASSERT_TRUE(driver->click(IDOK));
    EXPECT_EQ(result, 1);

    EXPECT_EQ(matrix.word(2, 4, HK_INUSE), 0x1234) << "the in-use flag is the host's";
    EXPECT_EQ(matrix.word(2, 4, HK_KEY), 65);
    EXPECT_EQ(matrix.word(2, 4, HK_FLAGS), 1);
    EXPECT_EQ(matrix.word(0, 0, HK_KEY), 120) << "every row in force comes from the copy";
    EXPECT_EQ(matrix.word(3, 11, HK_KEY), 122) << "the last row in force too";
    EXPECT_EQ(matrix.word(3, 11, HK_FLAGS), HK_CTRL);
    EXPECT_EQ(matrix.word(4, 0, HK_KEY), 0x7777) << "nothing beyond the rows in force";

    // The new key is in force at once.
    EXPECT_EQ(runtime->hooks().size(), 2u);
    ASSERT_TRUE(driver->key("alt+A"));
    EXPECT_TRUE(Fired(1364, 2, host));
}

TEST_F(SetupDialog, CancelLeavesTheBlockButTheTrapTakesItsCopy) {
    Matrix matrix(3);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 3), hLib);
    // The host changes its block without re-arming the trap.
    matrix.set(0, 0, 1, kF8, 0);
    ASSERT_TRUE(driver->key("F8"));
    EXPECT_TRUE(Commands().empty());

    Open(1, 2, matrix.handle(), 3);
    ASSERT_TRUE(IsOpen());
    matrix.set(2, 0, 1, kF6, 0);  // the host's block differs from the copy now
    const auto before = matrix.bytes();
    ASSERT_TRUE(driver->key("B"));
    EXPECT_EQ(Shown(), "B");
    ASSERT_TRUE(driver->click(IDCANCEL));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(matrix.bytes(), before);

    Clear();
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());
    ASSERT_TRUE(driver->key("F8"));
    EXPECT_TRUE(Fired(1360, 0, host));
}

TEST_F(SetupDialog, RefusedOutsideARegistration) {
    Matrix matrix(2);
    matrix.set(0, 0, 1, kF5, 0);
    const auto before = matrix.bytes();
    Open(1, 0, matrix.handle(), 2);
    EXPECT_EQ(result, -1) << "before TZHotKeyIn";

    ASSERT_EQ(In(host, 0, matrix.handle(), 2), hLib);
    Out();
    Open(1, 0, matrix.handle(), 2);
    EXPECT_EQ(result, -1) << "after TZHotKeyOut";
    EXPECT_EQ(matrix.bytes(), before);
}

TEST_F(SetupDialog, BadRowEntryRowCountOrBlockIsRefused) {
    Matrix matrix(3);
    Matrix small(2);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 3), hLib);
    matrix.set(0, 0, 1, kF8, 0);  // not yet in force: a refused call must not copy it
    const auto before = matrix.bytes();

    struct Call {
        WORD user, custom;
        HGLOBAL h;
        SHORT nPanels;
    };
    const Call calls[] = {
        {0, 0, matrix.handle(), 3},      {4, 0, matrix.handle(), 3},
        {0xFFFF, 0, matrix.handle(), 3}, {1, 12, matrix.handle(), 3},
        {1, 0xFFFF, matrix.handle(), 3}, {1, 0, matrix.handle(), 0},
        {1, 0, matrix.handle(), -1},     {1, 0, matrix.handle(), 101},
        {1, 0, small.handle(), 3},       {1, 0, 0, 1},
    };
    for (const Call& c : calls) {
        Open(c.user, c.custom, c.h, c.nPanels);
        EXPECT_EQ(result, -1) << c.user << " " << c.custom << " " << c.nPanels;
    }
    EXPECT_EQ(matrix.bytes(), before);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_EQ(Commands().size(), 1u) << "the trap's copy is the one of TZHotKeyIn";
    Clear();
    ASSERT_TRUE(driver->key("F8"));
    EXPECT_TRUE(Commands().empty());

    // The last row and entry of the block are inside.
    OpenAndCancel(3, 11, matrix.handle(), 3);
}

TEST_F(SetupDialog, ASecondDialogWhileOneIsOpenIsRefusedAndChangesNothing) {
    Matrix matrix(2);
    Matrix other(3);
    other.set(0, 0, 1, kF6, 0);
    const auto otherBefore = other.bytes();
    ASSERT_EQ(In(host, 0, matrix.handle(), 2), hLib);
    Open(1, 0, matrix.handle(), 2);
    ASSERT_TRUE(IsOpen());
    HWND outer = GetActiveWindow();

    int inner = kNotRun;
    OpenInto(&inner, 3, 5, other.handle(), 3);
    EXPECT_EQ(inner, 0) << "refused at once: nothing programmed";
    EXPECT_EQ(GetActiveWindow(), outer) << "no second dialog";
    EXPECT_EQ(runtime->hooks().size(), 3u) << "one capture hook only";

    ASSERT_TRUE(driver->key("B"));
    EXPECT_EQ(Shown(), "B");
    ASSERT_TRUE(driver->click(IDOK));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(matrix.word(0, 0, HK_KEY), 'B') << "the open dialog's own entry and block";
    EXPECT_EQ(other.bytes(), otherBefore) << "the refused call's block is neither read into the copy nor written";
    EXPECT_EQ(runtime->hooks().size(), 2u);

    Clear();
    ASSERT_TRUE(driver->key("F6"));
    EXPECT_TRUE(Commands().empty()) << "the trap still matches the open dialog's rows";

    // Closed: a dialog may be opened again.
    OpenAndCancel(2, 11, matrix.handle(), 2);
}

TEST_F(SetupDialog, ReleaseWithTheDialogOpenEndsItAsACancel) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Open(1, 1, matrix.handle(), 1);
    ASSERT_TRUE(IsOpen());
    ASSERT_TRUE(driver->key("B"));
    EXPECT_EQ(Shown(), "B");
    const auto before = matrix.bytes();

    EXPECT_EQ(Out(), 0);
    runtime->runUntilIdle();
    EXPECT_EQ(result, 0) << "ended as a Cancel";
    EXPECT_EQ(runtime->hooks().size(), 1u) << "neither the capture hook nor the trap is left";
    EXPECT_EQ(matrix.bytes(), before);

    // Keys now reach the hooks behind and the windows; nothing writes into the freed buffers.
    Clear();
    ASSERT_TRUE(driver->key("C"));
    EXPECT_TRUE(BehindGotRelease('C'));
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());

    // A new registration gets buffers of its own, and its dialog works.
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Open(1, 1, matrix.handle(), 1);
    ASSERT_TRUE(IsOpen());
    ASSERT_TRUE(driver->key("D"));
    EXPECT_EQ(Shown(), "D");
    ASSERT_TRUE(driver->click(IDOK));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(matrix.word(0, 1, HK_KEY), 'D');
}

TEST_F(SetupDialog, CaptureHookInstallsAndRemovesThroughItsExports) {
    auto make = reinterpret_cast<int (*)(HINSTANCE)>(GetProcAddress(hLib, "MAKEGETKH"));
    auto remove = reinterpret_cast<int (*)()>(GetProcAddress(hLib, "REMOVEGETKH"));
    ASSERT_TRUE(make && remove);
    EXPECT_EQ(remove(), 0) << "nothing installed";
    EXPECT_EQ(make(0), 0) << "no module to find GetKHProc in";
    EXPECT_EQ(runtime->hooks().size(), 1u);
    EXPECT_EQ(make(hLib), 1);
    EXPECT_EQ(runtime->hooks().size(), 2u);
    EXPECT_EQ(remove(), 1);
    EXPECT_EQ(runtime->hooks().size(), 1u);
}

}  // namespace
}  // namespace tzhk

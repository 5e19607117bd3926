// The trap end to end: TZHOTKEY loaded by the runtime, keys fed by the headless driver through
// the real hook chain, the test's own task as the host.
#include "hotkey_env.h"

#include <string>

#include "kernel/global_heap.h"

namespace tzhk {
namespace {

// Runs the key trap from registration to notification and watches the commands sent, the messages
// the host window gets, the events a hook behind the trap sees, and the counts of hooks and heap
// blocks. In registers a window and a block of rows and arms the trap; Remove disarms it but keeps
// the registration and text buffers; Make copies the block afresh and arms again; Out disarms and
// frees the buffers. Keys are matched against the copy taken when arming, not the live block. One
// hook is present without the trap, so a count of 2 means armed and 1 disarmed.
class Trap : public HotKeyTest {};

TEST_F(Trap, ModuleNameDescriptionAndEveryExport) {
    const tz::Module* m = runtime->modules().byHandle(hLib);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->descriptor->name, "TZHOTKEY");
    EXPECT_STREQ(m->descriptor->description, "TZHOTKEY Library Version 1.2");
    EXPECT_EQ(m->descriptor->kind, tz::ModuleKind::Library);

    const char* names[] = {"WEP",     "TZHOTKEYIN",     "TZHOTKEYOUT",      "MAKEGETKH", "GETKHPROC", "REMOVEGETKH",
                           "DOSETHK", "MAKEHOTKEYHOOK", "REMOVEHOTKEYHOOK", "CBHOOK",    "SETHKDLG"};
    EXPECT_EQ(m->descriptor->exportCount, std::size(names));
    for (WORD ordinal = 1; ordinal <= std::size(names); ++ordinal) {
        FARPROC byName = GetProcAddress(hLib, names[ordinal - 1]);
        EXPECT_NE(byName, nullptr) << names[ordinal - 1];
        EXPECT_EQ(GetProcAddress(hLib, MAKEINTRESOURCE(ordinal)), byName) << names[ordinal - 1];
    }
    // The library finds its own procedures under their mixed-case names.
    EXPECT_EQ(GetProcAddress(hLib, "CBHook"), GetProcAddress(hLib, "CBHOOK"));
    EXPECT_EQ(GetProcAddress(hLib, "GetKHProc"), GetProcAddress(hLib, "GETKHPROC"));
    EXPECT_EQ(GetProcAddress(hLib, "SetHKDlg"), GetProcAddress(hLib, "SETHKDLG"));

    auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(hLib, "WEP"));
    Matrix matrix(1);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    EXPECT_EQ(wep(0), 1);
    EXPECT_EQ(runtime->hooks().size(), 2u) << "WEP removes no hook";
}

TEST_F(Trap, F5ReleaseAtRow2Entry5NotifiesAndIsSwallowed) {
    Matrix matrix(3);
    matrix.set(2, 5, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), matrix.rows()), hLib);
    EXPECT_EQ(runtime->hooks().size(), 2u);

    ASSERT_TRUE(driver->press("F5"));
    EXPECT_TRUE(Commands().empty()) << "the press does not fire";
    EXPECT_TRUE(HostGot(WM_KEYDOWN, kF5)) << "the press reaches the window with the focus";
    ASSERT_EQ(gBehindSeen.size(), 1u) << "the press goes on to the next hook";
    EXPECT_EQ(gBehindSeen[0].wParam, kF5);

    Clear();
    ASSERT_TRUE(driver->release("F5"));
    EXPECT_TRUE(Fired(1365, 2, host)) << "row 2 in the low word, 0 in the high word";
    EXPECT_FALSE(HostGot(WM_KEYUP, kF5)) << "the release is swallowed";
    EXPECT_TRUE(gBehindSeen.empty()) << "no later hook sees the release";

    // Auto-repeated presses pass on and fire nothing either.
    Clear();
    ASSERT_TRUE(driver->press("F5"));
    ASSERT_TRUE(driver->press("F5"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(gBehindSeen.size(), 2u);
    ASSERT_TRUE(driver->release("F5"));
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(Trap, ModifiersOfTheReleaseDecide) {
    Matrix matrix(1);
    matrix.set(0, 2, 1, 'A', 0);
    matrix.set(0, 5, 1, 'A', HK_CTRL);
    matrix.set(0, 6, 1, 'B', HK_ALT);
    matrix.set(0, 7, 1, 'C', HK_SHIFT);
    matrix.set(0, 8, 1, 'D', HK_SHIFT | HK_CTRL);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);

    struct KeyCase {
        const char* chord;
        int fired;  // entry, or -1
    };
    const KeyCase cases[] = {
        {"ctrl+A", 2},           {"A", 2},  {"alt+B", 6},   {"B", -1},       {"shift+B", -1}, {"shift+C", 7},
        {"ctrl+shift+C", 7},     {"C", -1}, {"ctrl+C", -1}, {"shift+D", -1}, {"ctrl+D", -1},  {"ctrl+shift+D", 8},
        {"ctrl+alt+shift+D", 8},
    };
    for (const KeyCase& c : cases) {
        Clear();
        ASSERT_TRUE(driver->key(c.chord)) << driver->error();
        if (c.fired < 0) {
            EXPECT_TRUE(Commands().empty()) << c.chord;
        } else {
            EXPECT_TRUE(Fired(HK_NOTIFY + c.fired, 0, host)) << c.chord;
        }
    }
}

TEST_F(Trap, NoRowsInstallsTheTrapAndNothingFires) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 0), hLib);
    EXPECT_EQ(runtime->hooks().size(), 2u);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(BehindGotRelease(kF5));
}

TEST_F(Trap, UnusedEntryNeverFires) {
    Matrix matrix(1);
    matrix.set(0, 0, 0, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(HostGot(WM_KEYUP, kF5));
}

TEST_F(Trap, ReleasedAnywhereInAnotherTasksDialog) {
    Matrix matrix(2);
    matrix.set(1, 3, 1, 'A', 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 2), hLib);

    static std::string editText;
    RunProgram([] {
        DialogBox(GetModuleHandle("TESTPROG"), tz::test::kEditsDialog, 0,
                  AsFarProc(+[](HWND hDlg, UINT message, WPARAM wParam, LPARAM) -> BOOL {
                      if (message == WM_INITDIALOG)
                          return TRUE;
                      if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
                          char text[32];
                          GetDlgItemText(hDlg, 10, text, sizeof(text));
                          editText = text;
                          EndDialog(hDlg, static_cast<int>(wParam));
                          return TRUE;
                      }
                      return FALSE;
                  }));
    });
    HWND dlg = GetActiveWindow();
    ASSERT_NE(dlg, host);
    ASSERT_TRUE(driver->focus(10));
    ASSERT_TRUE(driver->key("A"));
    EXPECT_TRUE(Fired(1363, 1, host));
    ASSERT_TRUE(driver->click(IDOK));
    EXPECT_EQ(editText, "a") << "the press reached the dialog's edit field";
}

TEST_F(Trap, RemoveStopsTheTrapAndMakeRereadsTheBlock) {
    Matrix matrix(3);
    matrix.set(2, 5, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 3), hLib);
    EXPECT_EQ(Remove(), 0);
    EXPECT_EQ(runtime->hooks().size(), 1u);
    EXPECT_EQ(Remove(), 0) << "nothing installed: nothing removed";
    EXPECT_EQ(runtime->hooks().size(), 1u);

    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(HostGot(WM_KEYUP, kF5));
    EXPECT_TRUE(BehindGotRelease(kF5));

    // The host changes its block and re-arms the trap: the new contents are in force.
    matrix.set(2, 5, 0, 0, 0);
    matrix.set(1, 0, 1, kF6, HK_CTRL);
    EXPECT_EQ(Make(host, 3), 1);
    EXPECT_EQ(runtime->hooks().size(), 2u);
    Clear();
    ASSERT_TRUE(driver->key("ctrl+F6"));
    EXPECT_TRUE(Fired(1360, 1, host));
    Clear();
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());

    // While installed, MakeHotKeyHook changes only the window that is told.
    matrix.set(1, 0, 1, kF7, 0);
    EXPECT_EQ(Make(host2, 3), 0);
    EXPECT_EQ(runtime->hooks().size(), 2u);
    Clear();
    ASSERT_TRUE(driver->key("F7"));
    EXPECT_TRUE(Commands().empty()) << "the block is not read again";
    ASSERT_TRUE(driver->key("ctrl+F6"));
    EXPECT_TRUE(Fired(1360, 1, host2));
}

TEST_F(Trap, SecondRegistrationIsRefusedAndOutRemovesTheTrap) {
    const std::size_t blocksBefore = runtime->heap().blockCount();
    Matrix first(3), second(3);
    first.set(2, 5, 1, kF5, 0);
    second.set(0, 0, 1, kF7, 0);
    const std::size_t withBlocks = blocksBefore + 2;

    ASSERT_EQ(In(host, 0, first.handle(), 3), hLib);
    EXPECT_EQ(runtime->heap().blockCount(), withBlocks + 2) << "two text buffers";
    EXPECT_EQ(In(host2, 0, second.handle(), 3), 0);
    EXPECT_EQ(runtime->hooks().size(), 2u) << "no second hook";
    EXPECT_EQ(runtime->heap().blockCount(), withBlocks + 2) << "the buffers are neither lost nor doubled";

    // The trap stays, with its copy, and tells the window given last.
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Fired(1365, 2, host2));
    Clear();
    ASSERT_TRUE(driver->key("F7"));
    EXPECT_TRUE(Commands().empty());

    // Later copies come from the block given last.
    Remove();
    EXPECT_EQ(Make(host2, 3), 1);
    ASSERT_TRUE(driver->key("F7"));
    EXPECT_EQ(Commands().size(), 1u);

    EXPECT_EQ(Out(), 0);
    EXPECT_EQ(runtime->hooks().size(), 1u);
    EXPECT_EQ(runtime->heap().blockCount(), withBlocks);
    Clear();
    ASSERT_TRUE(driver->key("F7"));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(BehindGotRelease(kF7));
    EXPECT_EQ(first.word(2, 5, HK_KEY), kF5) << "the block is neither read nor written";

    EXPECT_EQ(Out(), 0) << "a second release has nothing to give back";
    EXPECT_EQ(runtime->heap().blockCount(), withBlocks);

    // A registration after the release starts again.
    EXPECT_EQ(In(host, 0, first.handle(), 3), hLib);
    EXPECT_EQ(runtime->heap().blockCount(), withBlocks + 2);
}

TEST_F(Trap, RegistrationWhileSuspendedKeepsTheBuffers) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    const std::size_t held = runtime->heap().blockCount();
    Remove();
    EXPECT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    EXPECT_EQ(runtime->heap().blockCount(), held);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(Trap, OtherHookCodesPassOnUntouched) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    gBehindResult = 77;

    for (int code : {HC_NOREMOVE, 1, -1, 0x7FFF}) {
        Clear();
        EXPECT_EQ(runtime->hooks().run(code, kF5, static_cast<LPARAM>(kReleaseData)), 77) << code;
        ASSERT_EQ(gBehindSeen.size(), 1u) << code;
        EXPECT_EQ(gBehindSeen[0], (HookEvent{code, kF5, static_cast<LPARAM>(kReleaseData)})) << code;
        EXPECT_TRUE(Commands().empty()) << code;
    }

    Clear();
    EXPECT_EQ(runtime->hooks().run(HC_ACTION, kF6, static_cast<LPARAM>(kReleaseData)), 77)
        << "no match: the next hook's result";
    EXPECT_EQ(runtime->hooks().run(HC_ACTION, kF5, static_cast<LPARAM>(kReleaseData)), 1) << "a match: swallowed";
    EXPECT_EQ(gBehindSeen.size(), 1u);
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(Trap, RowCountOutsideTheContractIsRefused) {
    Matrix matrix(HK_MAXROWS);
    matrix.set(HK_MAXROWS - 1, 11, 1, kF5, 0);
    const std::size_t blocks = runtime->heap().blockCount();
    for (int n : {-1, 101, 32767, -32768}) {
        EXPECT_EQ(In(host, 0, matrix.handle(), static_cast<SHORT>(n)), 0) << n;
        EXPECT_EQ(runtime->hooks().size(), 1u) << n;
        EXPECT_EQ(runtime->heap().blockCount(), blocks) << "no buffers for a refused call";
    }
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Commands().empty());

    ASSERT_EQ(In(host, 0, matrix.handle(), HK_MAXROWS), hLib);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Fired(1371, 99, host));

    // A bad repeat registration stores nothing: notifications still go to the first window.
    EXPECT_EQ(In(host2, 0, matrix.handle(), 101), 0);
    Clear();
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_TRUE(Fired(1371, 99, host));

    Remove();
    EXPECT_EQ(Make(host, 101), 0);
    EXPECT_EQ(Make(host, -1), 0);
    EXPECT_EQ(runtime->hooks().size(), 1u);
    EXPECT_EQ(Make(host, HK_MAXROWS), 1);
}

TEST_F(Trap, BlockSmallerThanTheRowCountIsRefused) {
    Matrix small(2);
    Matrix oneByteShort(3, 3 * HK_ROWBYTES - 1);
    small.set(0, 0, 1, kF5, 0);
    EXPECT_EQ(In(host, 0, small.handle(), 3), 0);
    EXPECT_EQ(In(host, 0, oneByteShort.handle(), 3), 0);
    EXPECT_EQ(In(host, 0, 0, 1), 0) << "no block";
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, HK_ROWBYTES);
    GlobalFree(freed);
    EXPECT_EQ(In(host, 0, freed, 1), 0) << "a freed block";
    EXPECT_EQ(runtime->hooks().size(), 1u);

    ASSERT_EQ(In(host, 0, small.handle(), 2), hLib);
    Remove();
    small.set(0, 0, 1, kF6, 0);
    EXPECT_EQ(Make(host, 3), 0);
    EXPECT_EQ(runtime->hooks().size(), 1u);
    EXPECT_EQ(Make(host, 2), 1);
    ASSERT_TRUE(driver->key("F6"));
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(Trap, BuffersThatCannotBeHadLeaveTheTrapWorking) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);
    const std::size_t unhogged = runtime->heap().blockCount();
    std::vector<HGLOBAL> hog;
    for (HGLOBAL h; (h = GlobalAlloc(GMEM_FIXED, 1)) != 0;) hog.push_back(h);
    ASSERT_GT(hog.size(), 1000u);
    // One handle free: the first buffer can be had, the second not, and the first is given back.
    GlobalFree(hog.back());
    hog.pop_back();
    const std::size_t blocks = runtime->heap().blockCount();

    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    EXPECT_EQ(runtime->heap().blockCount(), blocks);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_EQ(Commands().size(), 1u);

    static int result = 0;
    result = 99;
    HGLOBAL h = matrix.handle();
    auto setHK = SetHK;
    RunProgram([=] { result = setHK(0, 1, 0, h, 1); });
    EXPECT_EQ(result, -1) << "no buffers: no dialog";

    for (HGLOBAL b : hog) GlobalFree(b);
    Out();
    EXPECT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    EXPECT_EQ(runtime->heap().blockCount(), unhogged + 2);
}

TEST_F(Trap, LoadedAgainStartsFromZeroedData) {
    Matrix matrix(1);
    matrix.set(0, 0, 1, kF5, 0);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    Out();
    FreeLibrary(hLib);
    EXPECT_FALSE(runtime->modules().isLoaded("TZHOTKEY")) << "nothing pins the module";

    hLib = LoadLibrary("TZHOTKEY");
    ASSERT_GE(hLib, 32);
    In = reinterpret_cast<decltype(&TZHotKeyIn)>(GetProcAddress(hLib, "TZHOTKEYIN"));
    Out = reinterpret_cast<decltype(&TZHotKeyOut)>(GetProcAddress(hLib, "TZHOTKEYOUT"));
    Make = reinterpret_cast<decltype(&MakeHotKeyHook)>(GetProcAddress(hLib, "MAKEHOTKEYHOOK"));
    // No block is registered in fresh data, so there is nothing to copy one row from.
    EXPECT_EQ(Make(host, 1), 0);
    EXPECT_EQ(runtime->hooks().size(), 1u);
    ASSERT_EQ(In(host, 0, matrix.handle(), 1), hLib);
    ASSERT_TRUE(driver->key("F5"));
    EXPECT_EQ(Commands().size(), 1u);
}

}  // namespace
}  // namespace tzhk

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "runtime/runtime.h"
#include "support/test_program.h"

namespace tz {
namespace {

// The notification is the high word of lParam, which has that meaning for WM_COMMAND. The visible
// flag is taken when the message arrives, not when the test reads it.
struct Logged {
    UINT message;
    WPARAM wParam;
    WORD notification;
    bool visible;
};
// Global because a dialog procedure is a plain function without access to the fixture.
std::vector<Logged> gLog;

// OK ends the dialog with 7 and Cancel with 0, so a test can tell the two apart and both from the
// fixture's starting value of -100.
BOOL LoggingDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG || message == WM_COMMAND || message == WM_SHOWWINDOW) {
        Runtime& rt = Runtime::instance();
        gLog.push_back({message, wParam, HIWORD(static_cast<std::uintptr_t>(lParam)), rt.windows().get(hDlg)->visible});
    }
    // TRUE asks the dialog manager to set the first focus itself.
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hDlg, wParam == IDOK ? 7 : 0);
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public ::testing::Test {
protected:
    // The log is cleared and the body set before the program starts, since the start already runs
    // the dialog's initialisation through the procedure.
    void SetUp() override {
        gLog.clear();
        runtime = test::makeTestRuntime();
        driver = std::make_unique<HeadlessDriver>(*runtime);
        test::setProgramBody(test::editsDialogBody(LoggingDlgProc, [this](int r) { result = r; }));
        dialog = test::startTestProgram(*runtime);
        ASSERT_NE(dialog, 0);
    }
    // The driver refers to the runtime and therefore goes first. The body captures this fixture
    // and must not outlive it.
    void TearDown() override {
        driver.reset();
        runtime.reset();
        test::setProgramBody({});
    }
    // Filters by control id and keeps the order of arrival, so back() is the latest command.
    std::vector<Logged> commands(WORD id) const {
        std::vector<Logged> out;
        for (const auto& l : gLog)
            if (l.message == WM_COMMAND && l.wParam == id)
                out.push_back(l);
        return out;
    }

    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<HeadlessDriver> driver;
    HWND dialog = 0;
    // Still -100 as long as the dialog has not ended.
    int result = -100;
};

TEST_F(DialogTest, InitDialogComesBeforeTheDialogIsShown) {
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[0].message, WM_INITDIALOG);
    EXPECT_FALSE(gLog[0].visible);
    EXPECT_EQ(gLog[1].message, WM_SHOWWINDOW);
    // The first control with a tab stop that takes the focus has it.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
}

// Leaving field 10 for field 11 gives exactly two commands, the loss before the gain, so a
// procedure can check the old field before the new one reports.
TEST_F(DialogTest, MovingTheFocusSendsKillFocusToTheOldFieldsParentFirst) {
    gLog.clear();
    ASSERT_TRUE(driver->focus(11));
    ASSERT_EQ(gLog.size(), 2u);
    EXPECT_EQ(gLog[0].wParam, 10);
    EXPECT_EQ(gLog[0].notification, EN_KILLFOCUS);
    EXPECT_EQ(gLog[1].wParam, 11);
    EXPECT_EQ(gLog[1].notification, EN_SETFOCUS);

    // A click on OK takes the focus first, then the command arrives and ends the dialog.
    gLog.clear();
    ASSERT_TRUE(driver->click(IDOK));
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[0].wParam, 11);
    EXPECT_EQ(gLog[0].notification, EN_KILLFOCUS);
    EXPECT_EQ(gLog[1].wParam, IDOK);
    // EndDialog has both handed over the result and destroyed the window by now.
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(DialogTest, PlainRadioButtonsAndCheckBoxesKeepTheirMarkUntilTheProcedureSetsIt) {
    ASSERT_TRUE(driver->click(20));
    ASSERT_TRUE(driver->click(21));
    EXPECT_EQ(commands(20).size(), 1u);
    EXPECT_EQ(commands(21).size(), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 20), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), 0u);
    CheckRadioButton(dialog, 20, 20, 20);
    CheckDlgButton(dialog, 21, 2);  // any non-zero value marks a plain check box
    EXPECT_EQ(IsDlgButtonChecked(dialog, 20), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), 1u);
}

TEST_F(DialogTest, SortedListBoxOrdersWithoutRegardToCaseAndSelectsByPrefix) {
    HWND list = GetDlgItem(dialog, 30);
    for (const char* s : {"DATA.BAS", "data.bak", "Alpha"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    char buf[32];
    std::vector<std::string> items;
    for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        items.emplace_back(buf);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "data.bak", "DATA.BAS"}));
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("data.ba")), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("zz")), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), LB_ERR);  // a list with one selection
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 2, 0), 8);
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);  // the selected item went
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 5, 0), LB_ERR);
}

TEST_F(DialogTest, PickingInAListOfSeveralSelectionsAddsToTheSelection) {
    HWND list = GetDlgItem(dialog, 31);
    for (const char* s : {"one", "two", "three"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ASSERT_TRUE(driver->pick(31, "TH"));
    ASSERT_TRUE(driver->pick(31, "one"));
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    EXPECT_GT(SendMessage(list, LB_GETSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 1, 0), 0);
    EXPECT_GT(SendMessage(list, LB_GETSEL, 2, 0), 0);
    EXPECT_FALSE(driver->pick(31, "four"));
}

TEST_F(DialogTest, PickingInANotifyingListSendsSelChange) {
    HWND list = GetDlgItem(dialog, 30);
    for (const char* s : {"b", "a"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    gLog.clear();
    ASSERT_TRUE(driver->pick(30, "b"));
    ASSERT_FALSE(commands(30).empty());
    EXPECT_EQ(commands(30).back().notification, LBN_SELCHANGE);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
}

TEST_F(DialogTest, KeysWorkTheDialogAsTheOldDialogManagerDid) {
    driver->type("abc");
    char buf[20];
    GetDlgItemText(dialog, 10, buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
    ASSERT_TRUE(driver->key("Tab"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 11));
    ASSERT_TRUE(driver->key("shift+Tab"));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    ASSERT_TRUE(driver->key("alt+R"));  // "&Radio"
    EXPECT_EQ(commands(20).size(), 1u);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 20));
    ASSERT_TRUE(driver->key("Space"));
    EXPECT_EQ(commands(20).size(), 2u);
    ASSERT_TRUE(driver->key("alt+N"));  // the label "&Name" chooses the field after it
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 10));
    ASSERT_TRUE(driver->key("Esc"));
    EXPECT_EQ(result, 0);
}

// The focus is on field 10, not on a button, so Enter goes to OK.
TEST_F(DialogTest, EnterSendsOk) {
    ASSERT_TRUE(driver->key("Enter"));
    EXPECT_EQ(result, 7);
}

// The focused button wins over OK: Cancel gets the one command, and the result is 0 instead of 7.
TEST_F(DialogTest, EnterOnAFocusedPushButtonPressesThatButton) {
    ASSERT_TRUE(driver->focus(IDCANCEL));
    gLog.clear();
    ASSERT_TRUE(driver->key("Enter"));
    ASSERT_EQ(commands(IDCANCEL).size(), 1u);
    EXPECT_TRUE(commands(IDOK).empty());
    EXPECT_EQ(result, 0);
}

// Only a push button takes Enter for itself; the check box gets no command and keeps its state.
TEST_F(DialogTest, EnterOnACheckBoxOrAFieldIsStillOk) {
    ASSERT_TRUE(driver->focus(21));
    gLog.clear();
    ASSERT_TRUE(driver->key("Enter"));
    EXPECT_TRUE(commands(21).empty());
    EXPECT_EQ(result, 7);
}

TEST_F(DialogTest, ControlsTellTheDialogManagerWhatTheyAre) {
    struct {
        int id;
        LRESULT code;
    } cases[] = {
        {IDOK, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {20, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {21, DLGC_BUTTON},
        {10, DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS},
        {30, DLGC_WANTARROWS | DLGC_WANTCHARS},
    };
    for (const auto& c : cases) EXPECT_EQ(SendDlgItemMessage(dialog, c.id, WM_GETDLGCODE, 0, 0), c.code) << c.id;
}

TEST_F(DialogTest, ADoubleClickOnAnItemSendsDblClkAndLeavesTheMarksAsTheFirstClickSetThem) {
    HWND list = GetDlgItem(dialog, 30);
    for (const char* s : {"a", "b"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    gLog.clear();
    ASSERT_TRUE(driver->pick(30, "b", HeadlessDriver::Clicks::Double));
    const auto notes = commands(30);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].notification, LBN_SELCHANGE);
    EXPECT_EQ(notes[1].notification, LBN_DBLCLK);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);

    // A list of several selections: the double click marks once, not twice.
    HWND multi = GetDlgItem(dialog, 31);
    SendMessage(multi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    ASSERT_TRUE(driver->pick(31, "one", HeadlessDriver::Clicks::Double));
    EXPECT_GT(SendMessage(multi, LB_GETSEL, 0, 0), 0);
}

TEST_F(DialogTest, TheCaretOfAListOfSeveralSelectionsIsSetWithoutMarkingAndItsMovesAreNotified) {
    HWND multi = GetDlgItem(dialog, 31);
    for (const char* s : {"one", "two", "three"}) SendMessage(multi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(multi, LB_SETCARETINDEX, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessage(multi, LB_SETCARETINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(multi, LB_GETCARETINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(multi, LB_GETSELCOUNT, 0, 0), 0);
    ASSERT_TRUE(driver->focus(31));
    ASSERT_TRUE(driver->key("Down"));
    EXPECT_EQ(SendMessage(multi, LB_GETCARETINDEX, 0, 0), 1);
    EXPECT_EQ(SendMessage(multi, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(DialogTest, TabStopsInDialogUnitsLineUpTheColumnsOfAList) {
    HWND list = GetDlgItem(dialog, 31);  // at (150, 36) units: text from cell 3 + 37 + 1
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A\t1"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("LONGNAME\t2"));
    const int stops[] = {40};  // 10 cells
    SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    const std::string screen = driver->screen();
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string l; std::getline(in, l);) rows.push_back(l);
    const int first = 3 + 37;
    ASSERT_GT(rows.size(), 8u);
    EXPECT_EQ(rows[3 + 4].substr(static_cast<std::size_t>(first), 12), " A         1") << screen;
    EXPECT_EQ(rows[3 + 5].substr(static_cast<std::size_t>(first), 12), " LONGNAME  2") << screen;
}

TEST(DialogUnits, BothEdgesAreConvertedSoThatControlsApartInUnitsStayApartInCells) {
    struct {
        int x, y, cx, cy;
        Rect cells;
    } cases[] = {
        {0, 0, 296, 216, {0, 0, 74, 27}},
        {98, 40, 86, 12, {24, 5, 22, 1}},    // a check box whose label needs its last cell
        {8, 146, 136, 54, {2, 18, 34, 7}},   // a group box ...
        {76, 160, 58, 33, {19, 20, 14, 4}},  // ... and the list inside it, above its bottom frame
        {6, 114, 41, 14, {1, 14, 10, 2}},
        {3, 3, 1, 1, {0, 0, 1, 1}},  // never less than a cell
    };
    for (const auto& c : cases) {
        const Rect r = dialogUnitsToCells(c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(r.x, c.cells.x) << c.x << "," << c.y;
        EXPECT_EQ(r.y, c.cells.y) << c.x << "," << c.y;
        EXPECT_EQ(r.w, c.cells.w) << c.x << "," << c.y;
        EXPECT_EQ(r.h, c.cells.h) << c.x << "," << c.y;
    }
}

// A screen one cell larger than the dialog leaves 1 as the furthest position at which it still
// fits, so it moves there and no further. On a screen smaller than the dialog it goes to 0, 0 and
// keeps its size.
TEST_F(DialogTest, AScreenTooSmallForADialogMovesItBackOntoTheScreenAsFarAsItFits) {
    const Rect before = runtime->windows().screenRect(dialog);
    ASSERT_GT(before.x, 0);
    driver->resize(before.w + 1, before.h + 1);
    Rect r = runtime->windows().screenRect(dialog);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.w, before.w);
    driver->resize(20, 5);
    r = runtime->windows().screenRect(dialog);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.h, before.h);
}

// Six bytes hold 5 characters and the terminator, so "a longer text" is cut to "a lon". The limit
// of 4 set below then cuts later input to "1234".
TEST_F(DialogTest, GetDlgItemTextTakesAtMostTheSizeLessOneAndSetReplacesTheWholeText) {
    ASSERT_TRUE(driver->set(10, "first"));
    ASSERT_TRUE(driver->set(10, "a longer text"));
    char buf[6];
    EXPECT_EQ(GetDlgItemText(dialog, 10, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "a lon");
    SendDlgItemMessage(dialog, 10, EM_LIMITTEXT, 4, 0);
    ASSERT_TRUE(driver->set(10, "123456"));
    char all[20];
    GetDlgItemText(dialog, 10, all, sizeof all);
    EXPECT_STREQ(all, "1234");
}

TEST_F(DialogTest, TheScreenShowsTheCaptionAndEveryControlAtItsCell) {
    ASSERT_TRUE(driver->set(11, "secret"));
    std::string screen = driver->screen();
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string l; std::getline(in, l);) rows.push_back(l);
    // Template at (8, 16) units: frame at cell (2, 2), client area from (3, 3).
    auto at = [&](int col, int row) {
        return row < static_cast<int>(rows.size()) && col < static_cast<int>(rows[row].size()) ? rows[row].substr(col)
                                                                                               : std::string();
    };
    EXPECT_EQ(at(2, 2).substr(0, 1), "+");
    EXPECT_NE(rows[2].find(" Test Edits "), std::string::npos);
    EXPECT_EQ(at(3 + 1, 3 + 0).substr(0, 4), "Name");       // static at (4, 4) units
    EXPECT_EQ(at(3 + 12, 3 + 2).substr(0, 6), "******");    // password field at (48, 20)
    EXPECT_EQ(at(3 + 1, 3 + 4).substr(0, 9), "( ) Radio");  // radio at (4, 36)
    EXPECT_EQ(at(3 + 1, 3 + 6).substr(0, 9), "[ ] Check");  // check box at (4, 52)
    EXPECT_EQ(at(3 + 1, 3 + 10).substr(0, 1), "[");         // OK at (4, 80)
    EXPECT_NE(at(3 + 1, 3 + 10).find("Ok"), std::string::npos);
    EXPECT_NE(at(3 + 15, 3 + 10).find("Cancel"), std::string::npos);
    EXPECT_EQ(screen.find("secret"), std::string::npos);
}

// The box holds up only the task that opened it, so runUntilIdle returns with the box on the
// screen. Enter then lets MessageBox return to the program body, and the recorded entry stays in
// the list with its result filled in.
TEST_F(DialogTest, MessageBoxIsModalAndReturnsTheButton) {
    HWND report = 0;
    int answer = -1;
    test::setSecondProgramBody([&](HINSTANCE, HINSTANCE, LPSTR, int) {
        answer = MessageBox(0, "Could NOT run file x", "Tazle! Application Message", MB_OK);
        return 0;
    });
    (void)report;
    runtime->registerBuiltinModule(test::secondProgramDescriptor());
    ASSERT_GE(WinExec("TESTPRG2", SW_SHOW), 32u);
    runtime->runUntilIdle();
    ASSERT_EQ(runtime->messageBoxes().size(), 1u);
    EXPECT_EQ(runtime->messageBoxes()[0].caption, "Tazle! Application Message");
    EXPECT_NE(driver->screen().find("Could NOT run file x"), std::string::npos);
    ASSERT_TRUE(driver->key("Enter"));
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(runtime->messageBoxes()[0].result, IDOK);
}

// Activating a window by a click gives the focus back to the control that had it there, as the
// old dialog manager did; keys then go to that window, not to the one left.
TEST_F(DialogTest, AClickThatActivatesADialogGivesTheFocusBackToItsLastControl) {
    ASSERT_TRUE(driver->focus(11));
    const HWND first = dialog;
    // A second start of the test program: a second dialog of the same template, on its own task.
    const HWND second = test::startTestProgram(*runtime);
    ASSERT_NE(second, 0);
    ASSERT_NE(second, first);
    ASSERT_EQ(GetFocus(), GetDlgItem(second, 10));

    InputEvent click;
    click.kind = InputEvent::Kind::Click;
    click.target = first;  // its frame, not a control
    runtime->postInput(click);
    runtime->runUntilIdle();
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), GetDlgItem(first, 11));
    ASSERT_TRUE(driver->key("Escape"));  // to the first dialog, which ends
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace tz

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "runtime/runtime.h"
#include "support/test_program.h"
#include "user/look.h"

namespace tz {
namespace {

// Returning TRUE for WM_INITDIALOG leaves the first focus to the dialog itself, which is why field
// 10 has it in the tests below. OK and Cancel both end the dialog, with their own id as the
// result.
BOOL PlainDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hDlg, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

// The test program's "EDITS" dialog, open; its template stands at (8, 16) units, its client
// area from cell (3, 3).
class LooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = test::makeTestRuntime();
        driver = std::make_unique<HeadlessDriver>(*runtime);
        // The body has to be in place before the program starts, since it is what opens the
        // dialog.
        test::setProgramBody(test::editsDialogBody(PlainDlgProc));
        dialog = test::startTestProgram(*runtime);
        ASSERT_NE(dialog, 0);
    }
    void TearDown() override {
        driver.reset();
        runtime.reset();
        // The body is set apart from the runtime, so resetting the runtime is not relied on to
        // drop it.
        test::setProgramBody({});
    }
    // Asks for the looks anew on each call, so it shows the state at that moment. It returns a
    // copy because findLook points into the local looks. A control that isn't found fails the test
    // but yields an empty look, so the caller goes on without a null pointer.
    ControlLook lookOf(int id) const {
        const ScreenLooks looks = runtime->looks();
        const ControlLook* look = findLook(looks, GetDlgItem(dialog, id));
        EXPECT_NE(look, nullptr) << "control " << id;
        return look ? *look : ControlLook{};
    }

    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<HeadlessDriver> driver;
    HWND dialog = 0;
};

// The client area starts at cell (3, 3), and a cell is 4 units wide and 8 high, which gives (12,
// 24). That is one cell in from the frame, whose (8, 16) units are cell (2, 2).
constexpr int kClientUnitsX = 3 * 4, kClientUnitsY = 3 * 8;

struct ControlCase {
    int id;
    LookKind kind;
    Rect templateUnits;  // relative to the dialog's client area, as the template gives it
    std::string text;
    // Zero-based position in the text of the letter that picks the control, -1 for none: 2 in
    // "Cancel" is the n.
    int mnemonic;
};

TEST_F(LooksTest, EachControlPublishesItsKindItsTemplateRectangleAndItsLabel) {
    const std::vector<ControlCase> cases = {
        {10, LookKind::EditField, {48, 4, 60, 12}, "", -1},
        {11, LookKind::EditField, {48, 20, 60, 12}, "", -1},
        {20, LookKind::RadioButton, {4, 36, 60, 12}, "Radio", 0},
        {21, LookKind::CheckBox, {4, 52, 60, 12}, "Check", -1},
        {30, LookKind::ListBox, {80, 36, 60, 32}, "", -1},
        {31, LookKind::ListBox, {150, 36, 60, 32}, "", -1},
        {IDOK, LookKind::PushButton, {4, 80, 40, 14}, "Ok", 0},
        {IDCANCEL, LookKind::PushButton, {60, 80, 40, 14}, "Cancel", 2},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.id));
        const ControlLook look = lookOf(c.id);
        EXPECT_EQ(look.kind, c.kind);
        EXPECT_EQ(look.id, c.id);
        EXPECT_EQ(look.units.x, kClientUnitsX + c.templateUnits.x);
        EXPECT_EQ(look.units.y, kClientUnitsY + c.templateUnits.y);
        EXPECT_EQ(look.units.w, c.templateUnits.w);
        EXPECT_EQ(look.units.h, c.templateUnits.h);
        const Rect cells =
            dialogUnitsToCells(c.templateUnits.x, c.templateUnits.y, c.templateUnits.w, c.templateUnits.h);
        EXPECT_EQ(look.cells.x, 3 + cells.x);
        EXPECT_EQ(look.cells.y, 3 + cells.y);
        EXPECT_EQ(look.cells.w, cells.w);
        EXPECT_EQ(look.cells.h, cells.h);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.mnemonic, c.mnemonic);
    }
}

TEST_F(LooksTest, TheDialogComesFirstWithItsCaptionAndItsTemplateSize) {
    const ScreenLooks looks = runtime->looks();
    // Controls are entries of their dialog's look, not windows of their own in this list.
    ASSERT_EQ(looks.size(), 1u);
    const WindowLook& top = looks.front();
    EXPECT_EQ(top.window, dialog);
    // The client origin is (12, 24), while the frame entry checked below keeps the template's own
    // (8, 16).
    EXPECT_EQ(top.clientUnits.x, kClientUnitsX);
    EXPECT_EQ(top.clientUnits.y, kClientUnitsY);
    EXPECT_EQ(top.clientUnits.w, 220);
    EXPECT_EQ(top.clientUnits.h, 104);
    ASSERT_FALSE(top.entries.empty());
    const ControlLook& frame = top.entries.front();
    EXPECT_EQ(frame.window, dialog);
    EXPECT_EQ(frame.kind, LookKind::Frame);
    EXPECT_EQ(frame.text, "Test Edits");
    EXPECT_TRUE(frame.captioned);
    EXPECT_TRUE(frame.active);
    EXPECT_EQ(frame.units.x, 8);
    EXPECT_EQ(frame.units.y, 16);
    // The static label has no id of its own but is there, in template order after the frame.
    ASSERT_GE(top.entries.size(), 2u);
    EXPECT_EQ(top.entries[1].kind, LookKind::StaticText);
    EXPECT_EQ(top.entries[1].text, "Name");
    EXPECT_EQ(top.entries[1].mnemonic, 0);
}

TEST_F(LooksTest, TheActiveDialogAndItsEnabledControlsAreFoundInTheLooks) {
    ScreenLooks looks = runtime->looks();
    const WindowLook* active = activeLook(looks);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->window, dialog);
    EXPECT_TRUE(active->dialog);
    const ControlLook* ok = enabledControl(*active, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->window, GetDlgItem(dialog, IDOK));
    // An id that no control has gives null, the same answer as for a disabled control.
    EXPECT_EQ(enabledControl(*active, 99), nullptr);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    // The looks are replaced here, so the earlier active pointer, which led into the old ones,
    // must not be used any more; activeLook is called again instead.
    looks = runtime->looks();
    ASSERT_NE(activeLook(looks), nullptr);
    EXPECT_EQ(enabledControl(*activeLook(looks), IDOK), nullptr);
    EXPECT_NE(enabledControl(*activeLook(looks), IDCANCEL), nullptr);
}

TEST_F(LooksTest, StatesFollowTheControls) {
    EXPECT_TRUE(lookOf(10).focused);
    EXPECT_FALSE(lookOf(11).focused);
    EXPECT_FALSE(lookOf(21).checked);
    CheckDlgButton(dialog, 21, 1);
    // First, last and checked button are all 20: a radio group of one.
    CheckRadioButton(dialog, 20, 20, 20);
    EXPECT_TRUE(lookOf(21).checked);
    EXPECT_TRUE(lookOf(20).checked);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    EXPECT_FALSE(lookOf(IDCANCEL).enabled);
    EXPECT_TRUE(lookOf(IDOK).enabled);
    ASSERT_TRUE(driver->focus(21));
    EXPECT_TRUE(lookOf(21).focused);
    EXPECT_FALSE(lookOf(10).focused);
}

TEST_F(LooksTest, AnEditFieldPublishesItsCaretAndSelectionAndAPasswordFieldOnlyItsMask) {
    ASSERT_TRUE(driver->set(10, "hello"));
    ControlLook field = lookOf(10);
    EXPECT_EQ(field.text, "hello");
    EXPECT_FALSE(field.password);
    EXPECT_EQ(field.caret, 5u);
    // The message takes both ends packed into lParam, start in the low word and end in the high
    // word. From 1 to 3 selects the two characters "el" of "hello", and the caret goes to the end
    // of the selection.
    SendDlgItemMessage(dialog, 10, EM_SETSEL, 0, MAKELPARAM(1, 3));
    field = lookOf(10);
    EXPECT_EQ(field.selectionStart, 1u);
    EXPECT_EQ(field.selectionEnd, 3u);
    EXPECT_EQ(field.caret, 3u);

    ASSERT_TRUE(driver->set(11, "secret"));
    const ControlLook password = lookOf(11);
    EXPECT_TRUE(password.password);
    // One asterisk for each of the six characters; the typed text itself stays out of the look.
    EXPECT_EQ(password.text, "******");
}

TEST_F(LooksTest, AListPublishesItsItemsTopCaretAndSelection) {
    HWND sorted = GetDlgItem(dialog, 30);
    for (const char* s : {"delta", "Alpha", "charlie", "bravo", "echo", "foxtrot"})
        SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(sorted, LB_SETCURSEL, 4, 0);
    ControlLook list = lookOf(30);
    ASSERT_EQ(list.items.size(), 6u);
    EXPECT_EQ(list.items[0].text, "Alpha");
    EXPECT_EQ(list.items[5].text, "foxtrot");
    EXPECT_EQ(list.caretIndex, 4);
    EXPECT_FALSE(list.multipleSelection);
    EXPECT_TRUE(list.scrollBar);  // six items in four rows
    EXPECT_EQ(list.topIndex, 1);  // the selection was scrolled into view

    HWND several = GetDlgItem(dialog, 31);
    for (const char* s : {"one", "two", "three"}) SendMessage(several, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(several, LB_SETSEL, TRUE, MAKELPARAM(2, 0));
    list = lookOf(31);
    EXPECT_TRUE(list.multipleSelection);
    EXPECT_FALSE(list.scrollBar);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_FALSE(list.items[0].selected);
    EXPECT_TRUE(list.items[2].selected);
    EXPECT_EQ(list.caretIndex, -1);
}

TEST_F(LooksTest, TheWheelScrollsAListWithoutMovingItsSelection) {
    HWND list = GetDlgItem(dialog, 30);
    for (char c = 'a'; c < 'a' + 10; ++c) {
        const char item[] = {c, '\0'};
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Item 1 is in view with the top at 0, so selecting it scrolls nothing and the steps start
    // from 0.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    struct Step {
        int lines;
        int top;
    };
    // Four rows of ten items: the top goes from 0 to 6 at most.
    for (const Step& step : std::vector<Step>{{3, 3}, {10, 6}, {-1, 5}, {-9, 0}}) {
        InputEvent wheel;
        wheel.kind = InputEvent::Kind::Wheel;
        wheel.target = list;
        wheel.lines = step.lines;
        runtime->postInput(wheel);
        // Posted input waits in the runtime, so it has to run before the top index is read.
        runtime->runUntilIdle();
        SCOPED_TRACE("wheel " + std::to_string(step.lines));
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), step.top);
        // The selection stays at 1 even when that item has scrolled out of view.
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    }
}

TEST_F(LooksTest, PickingAnItemOutOfViewTurnsTheWheelUntilItShowsThenClicksIt) {
    HWND list = GetDlgItem(dialog, 30);
    for (char c = 'a'; c < 'a' + 10; ++c) {
        const char item[] = {c, '\0'};
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    struct Pick {
        const char* prefix;
        int selected;
        int top;
    };
    // Four rows of ten items: below the rows the list scrolls as far as it goes, above them the
    // item comes to the first row, in view nothing scrolls.
    for (const Pick& p : std::vector<Pick>{{"H", 7, 6}, {"c", 2, 2}, {"d", 3, 2}, {"j", 9, 6}}) {
        SCOPED_TRACE(p.prefix);
        ASSERT_TRUE(driver->pick(30, p.prefix)) << driver->error();
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), p.selected);
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), p.top);
    }
    // No item starts with z, so the pick fails.
    EXPECT_FALSE(driver->pick(30, "z"));
    EXPECT_FALSE(driver->pick(10, "a")) << "an edit field is no list";
}

LRESULT PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(LooksTest, AWindowMadeInCellsHasFourUnitsACellAcrossAndEightDown) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.lpszClassName = "CELLWINDOW";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND window = CreateWindow("CELLWINDOW", "Cells", WS_VISIBLE | WS_BORDER, 5, 3, 20, 6, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    const ScreenLooks looks = runtime->looks();
    const ControlLook* look = findLook(looks, window);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->kind, LookKind::Frame);
    // CreateWindow got cells: (5, 3) becomes (20, 24) units, and 20 by 6 cells become 80 by 48.
    EXPECT_EQ(look->units.x, 20);
    EXPECT_EQ(look->units.y, 24);
    EXPECT_EQ(look->units.w, 80);
    EXPECT_EQ(look->units.h, 48);
    DestroyWindow(window);
}

TEST_F(LooksTest, AGroupBoxLeavesAClickInsideItToWhatItFrames) {
    // The group box lies over the radio button; the click at the button's cell reaches it.
    HWND group =
        CreateWindow("BUTTON", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 3, 30, 4, dialog, 0, 0, nullptr);
    ASSERT_NE(group, 0);
    const ControlLook radio = lookOf(20);
    EXPECT_EQ(runtime->windows().windowAt(radio.cells.x, radio.cells.y), GetDlgItem(dialog, 20));
    const ScreenLooks looks = runtime->looks();
    const ControlLook* box = findLook(looks, group);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, LookKind::GroupBox);
    EXPECT_TRUE(box->passesClicks);
    // In dialog units, as a pixel driver finds the control under its pointer.
    const ControlLook* hit = lookAtUnits(looks, radio.units.x + 2, radio.units.y + 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->window, GetDlgItem(dialog, 20));
}

TEST_F(LooksTest, APointInDialogUnitsFindsTheControlUnderIt) {
    const ScreenLooks looks = runtime->looks();
    struct Point {
        int x, y;
        HWND expected;
    };
    const HWND list = GetDlgItem(dialog, 30), ok = GetDlgItem(dialog, IDOK);
    const ControlLook listLook = lookOf(30), okLook = lookOf(IDOK);
    const std::vector<Point> points = {
        {listLook.units.x, listLook.units.y, list},
        {listLook.units.x + listLook.units.w - 1, listLook.units.y + listLook.units.h - 1, list},
        {okLook.units.x + 5, okLook.units.y + 3, ok},
        {kClientUnitsX + 1, kClientUnitsY + 100, dialog},  // between the controls: the dialog
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const ControlLook* hit = lookAtUnits(looks, p.x, p.y);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->window, p.expected);
    }
    EXPECT_EQ(lookAtUnits(looks, 2000, 2000), nullptr);
}

}  // namespace
}  // namespace tz

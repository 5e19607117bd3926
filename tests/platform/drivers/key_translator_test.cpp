// Terminal keys as the runtime's key events: modifiers pressed around a key in the order the
// headless driver uses, releases made right after presses where the terminal reports none, and
// the terminal's own releases and modifier keys where it does (kitty).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/terminal/key_translator.h"
#include "runtime/runtime.h"
#include "support/module_dir.h"

namespace {

using namespace tz::term;

KeyInput K(WORD vk, unsigned mods = 0, char32_t text = 0, KeyAction action = KeyAction::Press,
           bool releaseFollows = false) {
    KeyInput k;
    k.vk = vk;
    k.mods = mods;
    k.text = text;
    k.action = action;
    k.releaseFollows = releaseFollows;
    return k;
}

KeyInput Mod(WORD vk, KeyAction action) {
    KeyInput k = K(vk, 0, 0, action, true);
    k.modifierKey = true;
    return k;
}

// "+VK" a press (with ":c" when it carries a character), "-VK" a release.
std::string log(const std::vector<tz::InputEvent>& events) {
    std::string out;
    for (const auto& e : events) {
        out += (e.down ? "+" : "-") + std::to_string(e.vk);
        if (e.ch)
            out += std::string(":") + e.ch;
        out += " ";
    }
    return out;
}

std::string run(KeyTranslator& t, const std::vector<KeyInput>& keys) {
    std::string out;
    for (const auto& k : keys) out += log(t.translate(k));
    return out;
}

constexpr WORD S = VK_SHIFT, C = VK_CONTROL, A = VK_MENU;
std::string n(WORD vk) {
    return std::to_string(vk);
}

TEST(KeyTranslator, WithoutReleaseReportsEachKeyIsReleasedAfterItsPressAndModifiersAroundIt) {
    struct {
        KeyInput key;
        std::string expected;
    } cases[] = {
        {K('A', 0, 'a'), "+65:a -65 "},
        {K('A', kModShift, 'A'), "+" + n(S) + " +65:A -65 -" + n(S) + " "},
        {K('F', kModAlt, 'f'), "+" + n(A) + " +70:f -70 -" + n(A) + " "},
        // Ctrl types no character.
        {K('C', kModCtrl, 'c'), "+" + n(C) + " +67 -67 -" + n(C) + " "},
        {K(VK_F1 + 4, kModCtrl | kModShift | kModAlt),
         "+" + n(C) + " +" + n(S) + " +" + n(A) + " +116 -116 -" + n(A) + " -" + n(S) + " -" + n(C) + " "},
        {K(VK_RETURN), "+13 -13 "},
        // A character of the old set arrives as its byte; one outside it as none.
        {K(0xDF, 0, U'\u00E9'), "+223:\xE9 -223 "},
        {K(0xDF, 0, U'\u4E2D'), "+223 -223 "},
        {K(0), ""},
    };
    for (const auto& c : cases) {
        KeyTranslator t;
        EXPECT_EQ(log(t.translate(c.key)), c.expected) << c.key.vk;
        EXPECT_TRUE(t.releaseAll().empty()) << "nothing stays held after " << c.key.vk;
    }
}

TEST(KeyTranslator, WithReleaseReportsTheKeyStaysDownUntilItsRelease) {
    KeyTranslator t;
    // Ctrl+F7 as kitty reports it with all keys as escape codes.
    EXPECT_EQ(run(t, {Mod(VK_CONTROL, KeyAction::Press)}), "+" + n(C) + " ");
    EXPECT_EQ(run(t, {K(VK_F1 + 6, kModCtrl, 0, KeyAction::Press, true)}), "+118 ");
    EXPECT_EQ(run(t, {K(VK_F1 + 6, kModCtrl, 0, KeyAction::Repeat, true)}), "+118 ");
    EXPECT_EQ(run(t, {K(VK_F1 + 6, kModCtrl, 0, KeyAction::Release, true)}), "-118 ");
    EXPECT_EQ(run(t, {Mod(VK_CONTROL, KeyAction::Release)}), "-" + n(C) + " ");
    EXPECT_TRUE(t.releaseAll().empty());
}

TEST(KeyTranslator, AModifierReportedOnlyWithTheKeyIsHeldUntilTheKeysRelease) {
    // A terminal that reports releases but not the modifier keys themselves.
    KeyTranslator t;
    EXPECT_EQ(run(t, {K('X', kModShift, 'X', KeyAction::Press, true)}), "+" + n(S) + " +88:X ");
    EXPECT_EQ(run(t, {K('X', kModShift, 'X', KeyAction::Release, true)}), "-88 -" + n(S) + " ");
}

TEST(KeyTranslator, AModifierTheTerminalNoLongerReportsIsReleasedBeforeTheNextKey) {
    KeyTranslator t;
    run(t, {Mod(VK_SHIFT, KeyAction::Press)});
    // The shift key's release was lost (the terminal lost the focus, say): the next key says so.
    EXPECT_EQ(run(t, {K('B', 0, 'b', KeyAction::Press, true)}), "-" + n(S) + " +66:b ");
    EXPECT_EQ(run(t, {K('B', 0, 'b', KeyAction::Release, true)}), "-66 ");
}

TEST(KeyTranslator, AHeldModifierIsNotPressedTwiceAndReleaseAllLetsEverythingGo) {
    KeyTranslator t;
    EXPECT_EQ(run(t, {Mod(VK_MENU, KeyAction::Press), Mod(VK_MENU, KeyAction::Repeat)}), "+" + n(A) + " ");
    EXPECT_EQ(run(t, {K('Q', kModAlt, 'q', KeyAction::Press, true)}), "+81:q ");
    EXPECT_EQ(run(t, {Mod(VK_CONTROL, KeyAction::Press)}), "+" + n(C) + " ");
    EXPECT_EQ(log(t.releaseAll()), "-81 -" + n(A) + " -" + n(C) + " ");  // Q waited for its release
    EXPECT_TRUE(t.releaseAll().empty());
}

TEST(KeyTranslator, ReleaseAllLetsHeldKeysGoAndTheirLateReleasesAreDropped) {
    KeyTranslator t;
    // Enter pressed on OK opens a program's window, which takes the keyboard before the release.
    run(t, {Mod(VK_SHIFT, KeyAction::Press), K(VK_RETURN, kModShift, 0, KeyAction::Press, true)});
    EXPECT_EQ(log(t.releaseAll()), "-13 -" + n(S) + " ");
    // The terminal's release of Enter, once the window is closed, reaches nothing.
    EXPECT_EQ(run(t, {K(VK_RETURN, 0, 0, KeyAction::Release, true)}), "");
    // Nor does the release of a key pressed while the window had the keyboard.
    EXPECT_EQ(run(t, {K('Y', 0, 'y', KeyAction::Release, true)}), "");
    EXPECT_TRUE(t.releaseAll().empty());
}

TEST(KeyTranslator, TheRuntimeSeesTheModifiersInGetKeyStateAndTheKeyData) {
    // Through a runtime: Alt comes from VK_MENU's state into bit 29, Ctrl and Shift into GetKeyState.
    tz::test::ModuleDir modules(TAZLE_MODULE_DIR);
    tz::RuntimeOptions opts;
    opts.moduleDir = modules.path();
    tz::Runtime rt(opts);
    struct Seen {
        WORD vk;
        DWORD data;
        bool shift, ctrl, alt;
    };
    static std::vector<Seen>* seen = nullptr;
    std::vector<Seen> log;
    seen = &log;
    HOOKPROC hook = [](int code, WPARAM vk, LPARAM data) -> LRESULT {
        if (code == HC_ACTION && vk >= VK_F1)
            seen->push_back({static_cast<WORD>(vk), static_cast<DWORD>(data), GetKeyState(VK_SHIFT) < 0,
                             GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0});
        return 0;
    };
    SetWindowsHook(WH_KEYBOARD, reinterpret_cast<FARPROC>(hook));
    KeyTranslator t;
    for (const auto& e : t.translate(K(VK_F1 + 6, kModCtrl | kModAlt))) rt.postInput(e);
    rt.runUntilIdle();
    UnhookWindowsHook(WH_KEYBOARD, reinterpret_cast<FARPROC>(hook));
    seen = nullptr;
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].vk, VK_F1 + 6);
    EXPECT_TRUE(log[0].data & KF_ALTDOWN_BIT);
    EXPECT_FALSE(log[0].data & KF_RELEASE_BIT);
    EXPECT_TRUE(log[1].data & KF_RELEASE_BIT);
    EXPECT_TRUE(log[1].data & KF_ALTDOWN_BIT);  // released with its modifiers still held
    for (const auto& s : log) {
        EXPECT_TRUE(s.ctrl);
        EXPECT_TRUE(s.alt);
        EXPECT_FALSE(s.shift);
    }
}

}  // namespace

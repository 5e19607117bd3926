#include <gtest/gtest.h>

#include "drivers/graphical/key_map.h"

namespace {

using tz::term::KeyAction;

// Zero-initialises the event, then derives `state` from `type`, so the two cannot contradict each
// other in a test.
SDL_KeyboardEvent keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_KeyboardEvent e{};
    e.type = type;
    e.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.repeat = repeat ? 1 : 0;
    e.keysym.sym = key;
    e.keysym.mod = mod;
    return e;
}

TEST(SdlKeys, BecomeTheOldPlatformsVirtualKeys) {
    const std::pair<SDL_Keycode, WORD> cases[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_9, '9'},
        {SDLK_F1, VK_F1},
        {SDLK_F7, 118},
        {SDLK_F12, VK_F1 + 11},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_TAB, VK_TAB},
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LALT, VK_MENU},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_KP_7, VK_NUMPAD0 + 7},
        {SDLK_SEMICOLON, 0xBA},
        {SDLK_QUOTE, 0xDE},
        {SDLK_UNKNOWN, 0},
    };
    for (const auto& [sdl, vk] : cases) EXPECT_EQ(tz::gui::virtualKeyOf(sdl), vk) << SDL_GetKeyName(sdl);
}

TEST(SdlKeys, ReportPressRepeatAndReleaseWithTheirModifiers) {
    auto press = tz::gui::keyInputOf(keyEvent(SDL_KEYDOWN, SDLK_F7, KMOD_LCTRL), 0);
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(press->vk, 118);
    EXPECT_EQ(press->action, KeyAction::Press);
    EXPECT_EQ(press->mods, tz::term::kModCtrl);
    EXPECT_TRUE(press->releaseFollows);
    EXPECT_FALSE(press->modifierKey);

    auto repeat = tz::gui::keyInputOf(keyEvent(SDL_KEYDOWN, SDLK_F7, KMOD_LCTRL, true), 0);
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->action, KeyAction::Repeat);

    // Shift joins Ctrl only at the release, so the modifiers must come from the event at hand and
    // not from the earlier press.
    auto release = tz::gui::keyInputOf(keyEvent(SDL_KEYUP, SDLK_F7, KMOD_LCTRL | KMOD_LSHIFT), 0);
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->action, KeyAction::Release);
    EXPECT_EQ(release->mods, tz::term::kModCtrl | tz::term::kModShift);
    EXPECT_EQ(release->text, 0u);

    auto ctrl = tz::gui::keyInputOf(keyEvent(SDL_KEYUP, SDLK_LCTRL), 0);
    ASSERT_TRUE(ctrl.has_value());
    EXPECT_TRUE(ctrl->modifierKey);
    EXPECT_EQ(ctrl->vk, VK_CONTROL);

    // An unknown key has code 0 and must yield no input at all, not an input with vk 0.
    EXPECT_FALSE(tz::gui::keyInputOf(keyEvent(SDL_KEYDOWN, SDLK_UNKNOWN), 0).has_value());
}

TEST(SdlKeys, CarryTheCharacterTheyType) {
    // The text SDL gave wins (a keyboard layout of the user's); without it, letters as typed.
    EXPECT_EQ(tz::gui::keyInputOf(keyEvent(SDL_KEYDOWN, SDLK_1, KMOD_LSHIFT), U'!')->text, U'!');
    // Ctrl does not turn the letter into a control character: the text stays 'q', with Ctrl told
    // only by the modifiers.
    EXPECT_EQ(tz::gui::keyInputOf(keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL), 0)->text, U'q');
    EXPECT_EQ(tz::gui::keyInputOf(keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT), 0)->text, U'Q');
    EXPECT_TRUE(tz::gui::typesText(keyEvent(SDL_KEYDOWN, SDLK_q)));
    EXPECT_FALSE(tz::gui::typesText(keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL)));
    EXPECT_FALSE(tz::gui::typesText(keyEvent(SDL_KEYUP, SDLK_q)));
    EXPECT_FALSE(tz::gui::typesText(keyEvent(SDL_KEYDOWN, SDLK_F1)));
}

}  // namespace

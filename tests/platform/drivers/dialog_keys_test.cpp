// The driver's keys for OK and Cancel: Ctrl+] then o or c, as plain code over key events.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/terminal/dialog_keys.h"

namespace {

using namespace tz::term;
using Outcome = DialogKeys::Outcome;

KeyInput press(WORD vk, unsigned mods = 0) {
    return KeyInput{vk, 0, mods, KeyAction::Press, false, false};
}
KeyInput release(WORD vk, unsigned mods = 0) {
    return KeyInput{vk, 0, mods, KeyAction::Release, false, true};
}
KeyInput ctrlKey(KeyAction action) {
    return KeyInput{VK_CONTROL, 0, kModCtrl, action, true, true};
}

TEST(DialogKeys, ThePrefixThenOOrCChoosesAndEveryOtherKeyGoesOn) {
    const KeyInput prefix = press(kVkCloseBracket, kModCtrl);
    struct Case {
        const char* what;
        std::vector<KeyInput> keys;
        std::vector<Outcome> expected;
    } cases[] = {
        {"o", {prefix, press('O')}, {Outcome::Swallow, Outcome::Ok}},
        {"c", {prefix, press('C')}, {Outcome::Swallow, Outcome::Cancel}},
        {"Ctrl still held", {prefix, press('O', kModCtrl)}, {Outcome::Swallow, Outcome::Ok}},
        // With key releases reported: the prefix's release and Ctrl's belong to it.
        {"releases",
         {ctrlKey(KeyAction::Press), prefix, release(kVkCloseBracket, kModCtrl), ctrlKey(KeyAction::Release),
          press('C')},
         {Outcome::Pass, Outcome::Swallow, Outcome::Swallow, Outcome::Swallow, Outcome::Cancel}},
        {"another key", {prefix, press('X'), press('O')}, {Outcome::Swallow, Outcome::Pass, Outcome::Pass}},
        {"Alt+O", {prefix, press('O', kModAlt)}, {Outcome::Swallow, Outcome::Pass}},
        {"no prefix", {press('O'), press('C'), press(VK_RETURN)}, {Outcome::Pass, Outcome::Pass, Outcome::Pass}},
        {"the prefix twice", {prefix, prefix, press('O')}, {Outcome::Swallow, Outcome::Swallow, Outcome::Ok}},
        {"Alt+Ctrl+]", {press(kVkCloseBracket, kModCtrl | kModAlt)}, {Outcome::Pass}},
    };
    for (const auto& c : cases) {
        DialogKeys keys;
        std::vector<Outcome> got;
        for (const KeyInput& k : c.keys) got.push_back(keys.feed(k));
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_FALSE(keys.prefixed()) << c.what;
    }
}

// The third argument is the room in cells. The long text for both buttons takes 28, so it fits 51;
// at 24 the short form with its 19 is chosen; at 10 neither fits and the hint is empty, not cut.
TEST(DialogKeys, TheHintNamesWhatTheDialogHasAndFitsItsFrame) {
    EXPECT_EQ(dialogKeysHint(true, true, 51), " Ctrl+] then o OK, c Cancel ");
    EXPECT_EQ(dialogKeysHint(true, false, 40), " Ctrl+] then o OK ");
    EXPECT_EQ(dialogKeysHint(false, true, 40), " Ctrl+] then c Cancel ");
    EXPECT_EQ(dialogKeysHint(true, true, 24), " ^] o OK, c Cancel ");
    EXPECT_EQ(dialogKeysHint(true, true, 10), "");
    EXPECT_EQ(dialogKeysHint(false, false, 80), "");
}

}  // namespace

// Key names as people and scripts write them: "A", "5", "F5", "Enter", "Num7", with "alt+",
// "ctrl+" and "shift+" in front.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tzwin.h"

namespace tz {

// Far beyond the longest chord ("control+alt+shift+BACKSPACE"); a longer name is no key.
inline constexpr std::size_t kMaxKeyNameLength = 64;

struct KeyChord {
    WORD vk = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

// Both refuse a name longer than kMaxKeyNameLength, and take time linear in its length.
std::optional<WORD> virtualKeyOf(std::string_view name);
std::optional<KeyChord> parseKeyChord(std::string_view text);
// The name of a key with its modifiers (1 Alt, 2 Shift, 4 Ctrl) in the form parseKeyChord reads,
// such as "ctrl+shift+F5"; empty for a code without a name.
std::string keyChordName(WORD vk, WORD modifiers);

// The key that types a character, for typing text (0 where no key of its own is known).
WORD virtualKeyOfChar(char c);

}  // namespace tz

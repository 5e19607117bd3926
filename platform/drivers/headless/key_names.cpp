#include "drivers/headless/key_names.h"

#include <array>
#include <utility>

#include "runtime/modules.h"

namespace tz {

namespace {

struct NamedKey {
    const char* name;
    WORD vk;
};

constexpr std::array kNamedKeys = {
    NamedKey{"ENTER", VK_RETURN},     NamedKey{"RETURN", VK_RETURN},   NamedKey{"ESC", VK_ESCAPE},
    NamedKey{"ESCAPE", VK_ESCAPE},    NamedKey{"TAB", VK_TAB},         NamedKey{"SPACE", VK_SPACE},
    NamedKey{"BACKSPACE", VK_BACK},   NamedKey{"BS", VK_BACK},         NamedKey{"DELETE", VK_DELETE},
    NamedKey{"DEL", VK_DELETE},       NamedKey{"INSERT", VK_INSERT},   NamedKey{"INS", VK_INSERT},
    NamedKey{"HOME", VK_HOME},        NamedKey{"END", VK_END},         NamedKey{"PAGEUP", VK_PRIOR},
    NamedKey{"PGUP", VK_PRIOR},       NamedKey{"PAGEDOWN", VK_NEXT},   NamedKey{"PGDN", VK_NEXT},
    NamedKey{"LEFT", VK_LEFT},        NamedKey{"RIGHT", VK_RIGHT},     NamedKey{"UP", VK_UP},
    NamedKey{"DOWN", VK_DOWN},        NamedKey{"SHIFT", VK_SHIFT},     NamedKey{"CTRL", VK_CONTROL},
    NamedKey{"CONTROL", VK_CONTROL},  NamedKey{"ALT", VK_MENU},        NamedKey{"MENU", VK_MENU},
    NamedKey{"BREAK", VK_CANCEL},     NamedKey{"PAUSE", VK_PAUSE},     NamedKey{"CLEAR", VK_CLEAR},
    NamedKey{"CAPSLOCK", VK_CAPITAL}, NamedKey{"NUMLOCK", VK_NUMLOCK}, NamedKey{"NUM*", VK_MULTIPLY},
    NamedKey{"NUM+", VK_ADD},         NamedKey{"NUM-", VK_SUBTRACT},   NamedKey{"NUM.", VK_DECIMAL},
    NamedKey{"NUM/", VK_DIVIDE},
};

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether text, read without regard to ASCII case, is the upper-case word.
bool isWord(std::string_view text, std::string_view upper) {
    // Compares in place, without the copy upperAscii would make for each modifier. Just the text
    // is raised, so the word passed as upper must be in upper case already.
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

}  // namespace

std::optional<WORD> virtualKeyOf(std::string_view name) {
    if (name.size() > kMaxKeyNameLength)
        return std::nullopt;
    std::string n = upperAscii(name);
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9')))
        return static_cast<WORD>(n[0]);
    if (n.size() >= 2 && n[0] == 'F') {
        int f = 0;
        for (std::size_t i = 1; i < n.size(); ++i) {
            if (n[i] < '0' || n[i] > '9')
                return std::nullopt;
            f = f * 10 + (n[i] - '0');
            if (f > 16)
                return std::nullopt;  // no such key, and a long run of digits cannot overflow
        }
        if (f >= 1 && f <= 16)
            return static_cast<WORD>(VK_F1 + f - 1);
        return std::nullopt;
    }
    if (n.size() == 4 && n.starts_with("NUM") && n[3] >= '0' && n[3] <= '9')
        return static_cast<WORD>(VK_NUMPAD0 + (n[3] - '0'));
    for (const auto& k : kNamedKeys)
        if (n == k.name)
            return k.vk;
    return std::nullopt;
}

std::optional<KeyChord> parseKeyChord(std::string_view text) {
    if (text.size() > kMaxKeyNameLength)
        return std::nullopt;
    KeyChord chord;
    // One pass: each modifier is looked at once, in place.
    std::string_view rest = text;
    // "ctrl+Num+" first loses "ctrl+"; the plus left in "Num+" is the last character, so the loop
    // ends and "Num+" is looked up whole. An unknown modifier also ends the loop, and the lookup
    // then refuses the remainder with its plus still inside. Order and repeats of modifiers do not
    // matter.
    for (;;) {
        auto plus = rest.find('+');
        // "Num+" ends in a plus of its own.
        if (plus == std::string_view::npos || plus + 1 >= rest.size())
            break;
        std::string_view mod = rest.substr(0, plus);
        if (isWord(mod, "ALT"))
            chord.alt = true;
        else if (isWord(mod, "CTRL") || isWord(mod, "CONTROL"))
            chord.ctrl = true;
        else if (isWord(mod, "SHIFT"))
            chord.shift = true;
        else
            break;
        rest.remove_prefix(plus + 1);
    }
    auto vk = virtualKeyOf(rest);
    if (!vk)
        return std::nullopt;
    chord.vk = *vk;
    return chord;
}

std::string keyChordName(WORD vk, WORD modifiers) {
    std::string name;
    // These codes equal the ASCII characters, so the code itself is the name.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        name = std::string(1, static_cast<char>(vk));
    else if (vk >= VK_F1 && vk <= VK_F16)
        name = "F" + std::to_string(vk - VK_F1 + 1);
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        name = "Num" + std::to_string(vk - VK_NUMPAD0);
    else
        for (const auto& k : kNamedKeys)
            if (k.vk == vk) {
                std::string n = k.name;
                // Keeps the spelling "Num" for the pad keys, as in "Num*"; other names get one
                // capital, as "BACKSPACE" becomes "Backspace".
                if (n.starts_with("NUM"))
                    name = "Num" + n.substr(3);
                else
                    name = n.substr(0, 1) + lowerAscii(n.substr(1));
                break;
            }
    // Without a key name the modifiers are dropped too, so a caller never gets a bare "ctrl+".
    if (name.empty())
        return {};
    std::string out;
    if (modifiers & 4)
        out += "ctrl+";
    if (modifiers & 1)
        out += "alt+";
    if (modifiers & 2)
        out += "shift+";
    return out + name;
}

WORD virtualKeyOfChar(char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<WORD>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return static_cast<WORD>(c);
    switch (c) {
        case ' ':
            return VK_SPACE;
        case ';':
        case ':':
            return 0xBA;
        case '=':
        case '+':
            return 0xBB;
        case ',':
        case '<':
            return 0xBC;
        case '-':
        case '_':
            return 0xBD;
        case '.':
        case '>':
            return 0xBE;
        case '/':
        case '?':
            return 0xBF;
        case '`':
        case '~':
            return 0xC0;
        case '[':
        case '{':
            return 0xDB;
        case '\\':
        case '|':
            return 0xDC;
        case ']':
        case '}':
            return 0xDD;
        case '\'':
        case '"':
            return 0xDE;
        default:
            return 0xDF;
    }
}

}  // namespace tz

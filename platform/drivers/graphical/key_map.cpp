#include "drivers/graphical/key_map.h"

#include <array>
#include <utility>

#include "runtime/input.h"

namespace tz::gui {

namespace {

constexpr std::array<std::pair<SDL_Keycode, WORD>, 58> kKeys = {{
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_PRINTSCREEN, term::kVkSnapshot},
    {SDLK_SCROLLLOCK, term::kVkScroll},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},
    {SDLK_SEMICOLON, 0xBA},
    {SDLK_EQUALS, 0xBB},
    {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},
    {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},
    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},
    {SDLK_QUOTE, 0xDE},
    {SDLK_F13, VK_F1 + 12},
    {SDLK_F14, VK_F1 + 13},
    {SDLK_F15, VK_F1 + 14},
    {SDLK_F16, VK_F16},
}};

// Each KMOD mask covers the left and the right key. Lock states are dropped.
unsigned modsOf(Uint16 mod) {
    unsigned m = 0;
    if (mod & KMOD_SHIFT)
        m |= term::kModShift;
    if (mod & KMOD_CTRL)
        m |= term::kModCtrl;
    if (mod & KMOD_ALT)
        m |= term::kModAlt;
    return m;
}

}  // namespace

// SDL's letter codes are lower case and virtual keys are upper case, so SDLK_c becomes 'C';
// SDLK_F5 becomes VK_F1 + 4.
WORD virtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<WORD>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<WORD>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<WORD>(VK_F1 + (key - SDLK_F1));
    for (const auto& [sdl, vk] : kKeys)
        if (sdl == key)
            return vk;
    return 0;
}

bool typesText(const SDL_KeyboardEvent& event) {
    const SDL_Keycode key = event.keysym.sym;
    // The keypad range has Enter in its middle, which types no text and is taken out again. Delete
    // ends the first range and is not part of it.
    const bool printable = (key >= SDLK_SPACE && key < SDLK_DELETE) ||
                           (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD && key != SDLK_KP_ENTER);
    return event.type == SDL_KEYDOWN && printable && !(event.keysym.mod & (KMOD_CTRL | KMOD_ALT));
}

std::optional<term::KeyInput> keyInputOf(const SDL_KeyboardEvent& event, char32_t typed) {
    const WORD vk = virtualKeyOf(event.keysym.sym);
    if (!vk)
        return std::nullopt;
    term::KeyInput k;
    k.vk = vk;
    k.mods = modsOf(event.keysym.mod);
    k.modifierKey = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
    k.releaseFollows = true;  // SDL reports every release
    k.action = event.type == SDL_KEYUP ? term::KeyAction::Release
               : event.repeat          ? term::KeyAction::Repeat
                                       : term::KeyAction::Press;
    if (k.action != term::KeyAction::Release) {
        k.text = typed;
        // Keys SDL sends no text for but that type a character to a terminal.
        if (!k.text && !k.modifierKey) {
            const char c = characterOfKey(vk, (k.mods & term::kModShift) != 0, false);
            if (c == ' ' || (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
                k.text = static_cast<unsigned char>(c);
            else if (vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE)
                k.text = static_cast<unsigned char>(c);
        }
    }
    return k;
}

}  // namespace tz::gui

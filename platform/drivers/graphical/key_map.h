// SDL's keys as the runtime's virtual keys, and SDL key events as the key input that the
// terminal driver's translator and program windows take.
#pragma once

#include <SDL_events.h>

#include <optional>

#include "drivers/terminal/input_decoder.h"

namespace tz::gui {

// The virtual key of an SDL key, or 0 for one the old platform had no key for.
WORD virtualKeyOf(SDL_Keycode key);

// A key press or release; `typed` is the character SDL's text input gave for the press (0: none).
// Nothing for a key without a virtual key.
std::optional<term::KeyInput> keyInputOf(const SDL_KeyboardEvent& event, char32_t typed);

// Whether a press of the key with these modifiers types a character (SDL then sends text input).
bool typesText(const SDL_KeyboardEvent& event);

}  // namespace tz::gui

// Keys as the terminal reported them, turned into the runtime's key events: presses and releases
// of virtual keys, with presses and releases of VK_SHIFT, VK_CONTROL and VK_MENU around them so
// that GetKeyState and the key data see the modifiers the terminal reported.
//
// A terminal that reports releases (kitty) gets its releases passed on, and its modifier keys
// when it reports them as keys of their own; for any other key its release is made right after
// its press, and modifiers made up for it are released after the key, in the reverse order.
#pragma once

#include <array>
#include <vector>

#include "drivers/terminal/input_decoder.h"
#include "runtime/input.h"

namespace tz::term {

class KeyTranslator {
public:
    std::vector<InputEvent> translate(const KeyInput& key);
    // Releases whatever is held (the terminal lost the focus, a program's window took the
    // keyboard, the driver stops): keys waiting for their reported release, then the modifiers.
    // A release the terminal reports later for such a key is dropped.
    std::vector<InputEvent> releaseAll();

    // The character a key event carries to the runtime (Windows-1252), or 0.
    static char characterFor(const KeyInput& key);

private:
    struct Held {
        bool down = false;
        bool madeUp = false;  // pressed by us for a key that came with this modifier
    };
    // Ctrl, Shift, Alt: the order the headless driver presses them in.
    std::array<Held, 3> held_{};
    std::vector<WORD> down_;  // keys pressed whose reported release is still to come
    void press(std::size_t which, bool madeUp, std::vector<InputEvent>& out);
    void release(std::size_t which, std::vector<InputEvent>& out);
    void releaseMadeUp(std::vector<InputEvent>& out);
};

}  // namespace tz::term

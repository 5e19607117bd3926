// The headless driver: the null driver with hands. Tests and scripts drive the runtime through
// it: keys, text, clicks and focus on controls found by id in the active window, and the screen
// read as text (the looks painted in cells). Every action runs the tasks until they wait again.
#pragma once

#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace tz {

class HeadlessDriver : public NullDriver {
public:
    explicit HeadlessDriver(Runtime& runtime) : runtime_(runtime) {}

    // Each returns false, with the reason in error(), when it cannot be done.
    bool key(std::string_view chord);  // press and release, with the modifiers around it
    bool press(std::string_view name);
    bool release(std::string_view name);
    void type(std::string_view text);
    bool set(int id, std::string_view text);
    bool focus(int id);
    bool click(int id);
    enum class Clicks { Single, Double };
    bool pick(int id, std::string_view prefix, Clicks clicks = Clicks::Single);
    void resize(int width, int height);
    // Waits for the outside programs, then tells the windows that asked what changed on the disk.
    void wait();
    std::string screen() const;

    // The control with that id in the active window, or 0.
    HWND control(int id) const;

private:
    void keyEvent(WORD vk, bool down, char ch = 0);
    // Posts the event to the control with that id in the active window and runs until idle.
    bool postToControl(int id, InputEvent event);
    bool fail(std::string message);

    Runtime& runtime_;
};

}  // namespace tz

// Keyboard and mouse input as the driver feeds it: the system input queue, the key state that
// GetKeyState reads, and the keyboard hook chain.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "tzwin.h"

namespace tz {

struct InputEvent {
    enum class Kind { Key, Click, Wheel, Focus, ReplaceText };
    Kind kind = Kind::Key;
    WORD vk = 0;
    bool down = true;
    char ch = 0;           // the character a key press types, where the driver knows it
    HWND target = 0;       // Click, Wheel, Focus, ReplaceText: the window; keys go to the focus
    int col = 0, row = 0;  // Click: the cell within the window
    bool twice = false;    // Click: the second click of a double click
    int lines = 0;         // Wheel: lines to scroll, up when negative
    std::string text;      // ReplaceText
};

class KeyState {
public:
    void apply(WORD vk, bool down);
    bool isDown(WORD vk) const { return down_[vk & 0xFF]; }
    SHORT query(int vk) const;
    void reset() { down_.fill(false); }

private:
    std::array<bool, 256> down_{};
    std::array<bool, 256> toggled_{};
};

// The character a key press types with the given modifiers, or 0.
char characterOfKey(WORD vk, bool shift, bool ctrl);

class HookChain {
public:
    FARPROC install(FARPROC proc);  // in front; returns the next hook
    bool remove(FARPROC proc);
    bool empty() const { return chain_.empty(); }
    std::size_t size() const { return chain_.size(); }

    // Runs the chain from its newest hook; nonzero swallows the event.
    LRESULT run(int code, WPARAM wParam, LPARAM lParam);
    // From inside a hook: the hook after the one now running, in the chain as it stands now.
    LRESULT callNext(int code, WPARAM wParam, LPARAM lParam, FARPROC* storedNext);

private:
    LRESULT call(FARPROC proc, int code, WPARAM wParam, LPARAM lParam);
    std::vector<FARPROC> chain_;    // newest first
    std::vector<FARPROC> running_;  // hooks running now, innermost last
};

}  // namespace tz

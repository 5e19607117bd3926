// What the built-in controls share: their window table entry, their state, and the
// notification of their parent.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "tzwin.h"
#include "user/look.h"
#include "user/window.h"

namespace tz {

class WindowManager;

// The window of a control, or nullptr once it is gone.
Window* controlWindow(HWND hwnd);

// A WM_COMMAND with the control's id and the notification code, sent to its parent.
void notifyParent(const Window& w, WORD code);

// Where `p` points into a global block, the bytes from it to the block's end.
std::optional<std::size_t> globalRoomAt(const void* p);

// The control's state, made at its first message.
template <typename T>
T& stateOf(Window& w) {
    if (!w.control)
        w.control = std::make_unique<T>();
    return static_cast<T&>(*w.control);
}

// Each registers its class with its window procedure.
void registerButtonClass(WindowManager& windows);
void registerStaticClass(WindowManager& windows);
void registerEditClass(WindowManager& windows);
void registerListBoxClass(WindowManager& windows);
void registerDialogClass(WindowManager& windows);

}  // namespace tz

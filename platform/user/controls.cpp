// The built-in controls (each in a file of its own) and what they share.
#include "kernel/global_heap.h"
#include "runtime/runtime.h"
#include "user/control.h"

namespace tz {

Window* controlWindow(HWND hwnd) {
    return Runtime::instance().windows().get(hwnd);
}

void notifyParent(const Window& w, WORD code) {
    if (w.parent)
        SendMessage(w.parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code));
}

std::optional<std::size_t> globalRoomAt(const void* p) {
    return Runtime::instance().heap().roomAt(p);
}

void registerBuiltinControls(WindowManager& windows) {
    registerButtonClass(windows);
    registerStaticClass(windows);
    registerEditClass(windows);
    registerListBoxClass(windows);
    registerDialogClass(windows);
}

}  // namespace tz

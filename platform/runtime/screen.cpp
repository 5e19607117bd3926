// The screen's size and the windows on it.
#include "runtime/runtime.h"

#include <algorithm>

namespace tz {

void Runtime::setScreenSize(int width, int height) {
    const int w = std::max(20, width), h = std::max(5, height);
    if (w == options_.screenWidth && h == options_.screenHeight)
        return;
    options_.screenWidth = w;
    options_.screenHeight = h;
    for (HWND top : windows_.topLevel()) {
        Window* win = windows_.get(top);
        if (!win || win->isChild())
            continue;
        if (!(win->style & WS_MAXIMIZE)) {
            win->rect = fitOnScreen(win->rect);
            continue;
        }
        win->rect = Rect{0, 0, w, h};
        win->units.reset();  // its template's size no longer holds
        const Rect client = windows_.clientRect(top);
        sendMessage(top, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(static_cast<WORD>(client.w), static_cast<WORD>(client.h)));
    }
}

Rect Runtime::fitOnScreen(Rect r) const {
    // Moved up and left as far as it runs off; one larger than the screen starts at its top left.
    r.x = std::max(0, std::min(r.x, options_.screenWidth - r.w));
    r.y = std::max(0, std::min(r.y, options_.screenHeight - r.h));
    return r;
}

}  // namespace tz

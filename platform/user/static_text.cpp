// STATIC: texts and black rectangles.
#include <algorithm>

#include "user/canvas.h"
#include "user/control.h"
#include "user/window.h"

namespace tz {

namespace {

class StaticControl : public Control {
public:
    void publish(const Window& w, ControlLook& look) const override {
        switch (w.style & 0xF) {
            case SS_BLACKRECT:
                look.kind = LookKind::BlackRect;
                break;
            case SS_CENTER:
                look.kind = LookKind::StaticText, look.align = TextAlign::Center;
                break;
            case SS_RIGHT:
                look.kind = LookKind::StaticText, look.align = TextAlign::Right;
                break;
            default:
                look.kind = LookKind::StaticText;
                break;
        }
    }
    bool takesFocus(const Window&) const override { return false; }
    int labelWidth(const Window& w) const override {
        return (w.style & 0xF) == SS_LEFT ? static_cast<int>(stripMnemonic(w.text).size()) : 0;
    }
};

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = controlWindow(hwnd);
    if (w)
        stateOf<StaticControl>(*w);
    // Answered before the default handling, which gets all other messages.
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void registerStaticClass(WindowManager& windows) {
    windows.registerBuiltinClass("STATIC", staticProc);
}

}  // namespace tz

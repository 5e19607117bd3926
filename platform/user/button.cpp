// BUTTON: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "user/canvas.h"
#include "user/control.h"
#include "user/window.h"

namespace tz {

namespace {

class ButtonControl : public Control {
public:
    UINT check = 0;

    static DWORD kind(const Window& w) { return w.style & 0xF; }

    void publish(const Window& w, ControlLook& look) const override {
        switch (kind(w)) {
            case BS_GROUPBOX:
                look.kind = LookKind::GroupBox;
                break;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
                look.kind = LookKind::CheckBox;
                break;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                look.kind = LookKind::RadioButton;
                break;
            case BS_DEFPUSHBUTTON:
                look.kind = LookKind::DefaultPushButton;
                break;
            default:
                look.kind = LookKind::PushButton;
                break;
        }
        look.checked = check != 0;
    }
    bool takesFocus(const Window& w) const override { return kind(w) != BS_GROUPBOX; }
    bool passesClicks(const Window& w) const override { return kind(w) == BS_GROUPBOX; }
    int labelWidth(const Window& w) const override {
        switch (kind(w)) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return 4 + static_cast<int>(stripMnemonic(w.text).size());
            default:
                return 0;
        }
    }
};

void clickButton(Window& w) {
    auto& b = stateOf<ButtonControl>(w);
    DWORD kind = ButtonControl::kind(w);
    if (kind == BS_AUTOCHECKBOX)
        b.check = b.check ? 0 : 1;
    if (kind == BS_AUTORADIOBUTTON)
        b.check = 1;
    // Sent after the check has changed, so a parent that asks with BM_GETCHECK while handling the
    // click gets the new state.
    notifyParent(w, BN_CLICKED);
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = controlWindow(hwnd);
    if (!w)
        return 0;
    auto& b = stateOf<ButtonControl>(*w);
    switch (message) {
        case BM_GETCHECK:
            return b.check;
        case BM_SETCHECK:
            b.check = wParam ? 1 : 0;
            return 0;
        case WM_GETDLGCODE:
            switch (ButtonControl::kind(*w)) {
                case BS_PUSHBUTTON:
                    return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                case BS_DEFPUSHBUTTON:
                    return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                case BS_RADIOBUTTON:
                case BS_AUTORADIOBUTTON:
                    return DLGC_BUTTON | DLGC_RADIOBUTTON;
                case BS_GROUPBOX:
                    return DLGC_STATIC;
                default:
                    return DLGC_BUTTON;
            }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:  // the second click of a double click is one more click
            if (ButtonControl::kind(*w) == BS_GROUPBOX)
                return 0;
            SetFocus(hwnd);
            if (Window* again = controlWindow(hwnd))
                clickButton(*again);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && ButtonControl::kind(*w) != BS_GROUPBOX)
                clickButton(*w);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void registerButtonClass(WindowManager& windows) {
    windows.registerBuiltinClass("BUTTON", buttonProc);
}

}  // namespace tz

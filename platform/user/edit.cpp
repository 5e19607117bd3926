// EDIT: a one-line field with a text limit, a caret and a selection; masked for a password.
#include <algorithm>
#include <string>
#include <string_view>

#include "user/canvas.h"
#include "user/control.h"
#include "user/window.h"

namespace tz {

namespace {

class EditControl : public Control {
public:
    std::size_t limit = 30000;
    std::size_t caret = 0;
    std::size_t selStart = 0, selEnd = 0;

    void publish(const Window& w, ControlLook& look) const override {
        look.kind = LookKind::EditField;
        look.password = (w.style & ES_PASSWORD) != 0;
        look.text = look.password ? std::string(w.text.size(), '*') : w.text;
        look.mnemonic = -1;
        look.caret = caret;
        look.selectionStart = selStart;
        look.selectionEnd = selEnd;
    }
    bool takesFocus(const Window&) const override { return true; }

    void replaceSelection(Window& w, std::string_view text) {
        std::size_t a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
        a = std::min(a, w.text.size());
        b = std::min(b, w.text.size());
        std::size_t room = limit > w.text.size() - (b - a) ? limit - (w.text.size() - (b - a)) : 0;
        std::string insert(text.substr(0, std::min(room, text.size())));
        w.text.replace(a, b - a, insert);
        caret = a + insert.size();
        selStart = selEnd = caret;
    }
};

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = controlWindow(hwnd);
    if (!w)
        return 0;
    auto& e = stateOf<EditControl>(*w);
    switch (message) {
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            e.caret = w->text.size();
            e.selStart = e.selEnd = e.caret;
            return TRUE;
        case EM_LIMITTEXT:
            e.limit = wParam ? wParam : 30000;
            return 0;
        case EM_SETSEL: {
            std::size_t a = LOWORD(static_cast<std::uintptr_t>(lParam)),
                        b = HIWORD(static_cast<std::uintptr_t>(lParam));
            if (b == 0xFFFF)
                b = w->text.size();
            e.selStart = std::min(a, w->text.size());
            e.selEnd = std::min(b, w->text.size());
            e.caret = e.selEnd;
            return 0;
        }
        case EM_GETSEL:
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(e.selStart), static_cast<WORD>(e.selEnd)));
        case EM_REPLACESEL:
            e.replaceSelection(*w, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            notifyParent(*w, EN_CHANGE);
            return 0;
        case WM_CHAR: {
            unsigned char c = static_cast<unsigned char>(wParam);
            if (c == '\b') {
                if (e.selStart == e.selEnd && e.caret > 0) {
                    e.selStart = e.caret - 1;
                    e.selEnd = e.caret;
                }
                e.replaceSelection(*w, "");
            } else if (c >= 32 && c != 127) {
                char ch = static_cast<char>(c);
                e.replaceSelection(*w, std::string_view(&ch, 1));
            } else {
                return 0;
            }
            notifyParent(*w, EN_CHANGE);
            return 0;
        }
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_LEFT:
                    e.caret = e.caret ? e.caret - 1 : 0;
                    break;
                case VK_RIGHT:
                    e.caret = std::min(e.caret + 1, w->text.size());
                    break;
                case VK_HOME:
                    e.caret = 0;
                    break;
                case VK_END:
                    e.caret = w->text.size();
                    break;
                case VK_DELETE:
                    if (e.selStart == e.selEnd && e.caret < w->text.size()) {
                        e.selStart = e.caret;
                        e.selEnd = e.caret + 1;
                    }
                    e.replaceSelection(*w, "");
                    notifyParent(*w, EN_CHANGE);
                    return 0;
                default:
                    return 0;
            }
            e.selStart = e.selEnd = e.caret;
            return 0;
        case WM_GETDLGCODE:
            return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            if (Window* again = controlWindow(hwnd)) {
                auto& ea = stateOf<EditControl>(*again);
                ea.caret = std::min<std::size_t>(LOWORD(static_cast<std::uintptr_t>(lParam)), again->text.size());
                ea.selStart = ea.selEnd = ea.caret;
            }
            return 0;
        case WM_SETFOCUS:
            notifyParent(*w, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(*w, EN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void registerEditClass(WindowManager& windows) {
    windows.registerBuiltinClass("EDIT", editProc);
}

}  // namespace tz

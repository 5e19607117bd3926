// The built-in controls: BUTTON (push buttons, check boxes, radio buttons, group boxes), STATIC
// (texts and black rectangles), EDIT and LISTBOX, with the looks they publish.
#include <algorithm>
#include <cstring>

#include "kernel/ansi.h"
#include "kernel/global_heap.h"
#include "runtime/runtime.h"
#include "user/canvas.h"
#include "user/look.h"

namespace tz {

void registerDialogClass(WindowManager& windows);

namespace {

Runtime& rt() { return Runtime::instance(); }

void notifyParent(const Window& w, WORD code) {
    if (w.parent)
        rt().sendMessage(w.parent, WM_COMMAND, w.id, MAKELPARAM(w.handle, code));
}

template <typename T>
T& stateOf(Window& w) {
    if (!w.control)
        w.control = std::make_unique<T>();
    return static_cast<T&>(*w.control);
}

// ---- BUTTON ------------------------------------------------------------------------------------------

class ButtonControl : public Control {
public:
    UINT check = 0;

    static DWORD kind(const Window& w) { return w.style & 0xF; }

    void publish(const Window& w, ControlLook& look) const override {
        switch (kind(w)) {
        case BS_GROUPBOX: look.kind = LookKind::GroupBox; break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: look.kind = LookKind::CheckBox; break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: look.kind = LookKind::RadioButton; break;
        case BS_DEFPUSHBUTTON: look.kind = LookKind::DefaultPushButton; break;
        default: look.kind = LookKind::PushButton; break;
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
        case BS_AUTORADIOBUTTON: return 4 + static_cast<int>(stripMnemonic(w.text).size());
        default: return 0;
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
    notifyParent(w, BN_CLICKED);
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = rt().windows().get(hwnd);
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
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:   // the second click of a double click is one more click
        if (ButtonControl::kind(*w) == BS_GROUPBOX)
            return 0;
        rt().setFocus(hwnd);
        if (Window* again = rt().windows().get(hwnd))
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

// ---- STATIC ------------------------------------------------------------------------------------------

class StaticControl : public Control {
public:
    void publish(const Window& w, ControlLook& look) const override {
        switch (w.style & 0xF) {
        case SS_BLACKRECT: look.kind = LookKind::BlackRect; break;
        case SS_CENTER: look.kind = LookKind::StaticText, look.align = TextAlign::Center; break;
        case SS_RIGHT: look.kind = LookKind::StaticText, look.align = TextAlign::Right; break;
        default: look.kind = LookKind::StaticText; break;
        }
    }
    bool takesFocus(const Window&) const override { return false; }
    int labelWidth(const Window& w) const override {
        return (w.style & 0xF) == SS_LEFT ? static_cast<int>(stripMnemonic(w.text).size()) : 0;
    }
};

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = rt().windows().get(hwnd);
    if (w)
        stateOf<StaticControl>(*w);
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// ---- EDIT --------------------------------------------------------------------------------------------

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
    Window* w = rt().windows().get(hwnd);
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
        std::size_t a = LOWORD(static_cast<std::uintptr_t>(lParam)), b = HIWORD(static_cast<std::uintptr_t>(lParam));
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
        case VK_LEFT: e.caret = e.caret ? e.caret - 1 : 0; break;
        case VK_RIGHT: e.caret = std::min(e.caret + 1, w->text.size()); break;
        case VK_HOME: e.caret = 0; break;
        case VK_END: e.caret = w->text.size(); break;
        case VK_DELETE:
            if (e.selStart == e.selEnd && e.caret < w->text.size()) {
                e.selStart = e.caret;
                e.selEnd = e.caret + 1;
            }
            e.replaceSelection(*w, "");
            notifyParent(*w, EN_CHANGE);
            return 0;
        default: return 0;
        }
        e.selStart = e.selEnd = e.caret;
        return 0;
    case WM_GETDLGCODE:
        return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        rt().setFocus(hwnd);
        if (Window* again = rt().windows().get(hwnd)) {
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

// ---- LISTBOX -----------------------------------------------------------------------------------------

class ListControl : public Control {
public:
    struct Item {
        std::string text;
        bool selected = false;
    };
    std::vector<Item> items;
    int current = -1;   // the caret item; in a list of one selection, the selected item
    int top = 0;
    std::vector<int> tabStops;   // cells from the text's start; none: every 8 cells

    static bool multiple(const Window& w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

    int visibleRows(const Window& w) const { return std::max(1, w.rect.h); }

    void ensureVisible(const Window& w, int index) {
        int rows = visibleRows(w);
        if (index < top)
            top = index;
        else if (index >= top + rows)
            top = index - rows + 1;
        top = std::max(0, top);
    }

    void publish(const Window& w, ControlLook& look) const override {
        look.kind = LookKind::ListBox;
        look.text = w.text;
        look.mnemonic = -1;
        look.items.reserve(items.size());
        for (const Item& item : items)
            look.items.push_back({item.text, item.selected});
        look.tabStops = tabStops;
        look.topIndex = top;
        look.caretIndex = current >= 0 && current < static_cast<int>(items.size()) ? current : -1;
        look.multipleSelection = multiple(w);
        look.scrollBar = (w.style & WS_VSCROLL) && static_cast<int>(items.size()) > look.cells.h;
    }
    bool takesFocus(const Window&) const override { return true; }
};

int findPrefix(const ListControl& l, int start, std::string_view text) {
    const int n = static_cast<int>(l.items.size());
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        if (start < 0)
            i = k - 1;
        if (startsWithNoCase(l.items[static_cast<std::size_t>(i)].text, text))
            return i;
    }
    return -1;
}

void notifySelChange(const Window& w) {
    if (w.style & LBS_NOTIFY)
        notifyParent(w, LBN_SELCHANGE);
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = rt().windows().get(hwnd);
    if (!w)
        return 0;
    auto& l = stateOf<ListControl>(*w);
    const int count = static_cast<int>(l.items.size());
    const bool multi = ListControl::multiple(*w);
    const int index = static_cast<SHORT>(wParam);
    auto text = [&] { return std::string(lParam ? reinterpret_cast<LPCSTR>(lParam) : ""); };
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        std::string s = text();
        int at = count;
        if (message == LB_ADDSTRING && (w->style & LBS_SORT)) {
            at = 0;
            while (at < count && compareNoCase(l.items[static_cast<std::size_t>(at)].text, s) <= 0)
                ++at;
        } else if (message == LB_INSERTSTRING && index >= 0) {
            if (index > count)
                return LB_ERR;
            at = index;
        }
        l.items.insert(l.items.begin() + at, ListControl::Item{s, false});
        if (l.current >= at)
            ++l.current;
        return at;
    }
    case LB_DELETESTRING:
        if (index < 0 || index >= count)
            return LB_ERR;
        l.items.erase(l.items.begin() + index);
        if (l.current == index)
            l.current = -1;
        else if (l.current > index)
            --l.current;
        l.top = std::min(l.top, std::max(0, count - 1 - l.visibleRows(*w) + 1));
        l.top = std::max(0, l.top);
        return count - 1;
    case LB_RESETCONTENT:
        l.items.clear();
        l.current = -1;
        l.top = 0;
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXT: {
        if (index < 0 || index >= count || !lParam)
            return LB_ERR;
        // The old message has no size. Into a global block the text stops at the block's end: an
        // item that grew after LB_GETTEXTLEN was asked (the list's task ran in between) cannot
        // run past the buffer that was sized for it.
        const std::string& text = l.items[static_cast<std::size_t>(index)].text;
        auto* out = reinterpret_cast<char*>(lParam);
        std::size_t n = text.size();
        if (auto room = rt().heap().roomAt(out))
            n = std::min(n, *room - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case LB_GETTEXTLEN:
        if (index < 0 || index >= count)
            return LB_ERR;
        return static_cast<LRESULT>(l.items[static_cast<std::size_t>(index)].text.size());
    case LB_GETCURSEL:
        return l.current >= 0 && l.current < count ? l.current : LB_ERR;
    case LB_SETCURSEL:
        if (multi)
            return LB_ERR;
        if (index < 0 || index >= count) {
            l.current = -1;
            return LB_ERR;
        }
        l.current = index;
        l.ensureVisible(*w, index);
        return index;
    case LB_GETSEL:
        if (index < 0 || index >= count)
            return LB_ERR;
        return multi ? (l.items[static_cast<std::size_t>(index)].selected ? 1 : 0) : (l.current == index ? 1 : 0);
    case LB_SETSEL: {
        if (!multi)
            return LB_ERR;
        int which = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        if (which == -1) {
            for (auto& item : l.items)
                item.selected = wParam != 0;
            return 0;
        }
        if (which < 0 || which >= count)
            return LB_ERR;
        l.items[static_cast<std::size_t>(which)].selected = wParam != 0;
        return 0;
    }
    case LB_GETSELCOUNT:
        if (!multi)
            return LB_ERR;
        return std::count_if(l.items.begin(), l.items.end(), [](const auto& i) { return i.selected; });
    case LB_FINDSTRING:
    case LB_SELECTSTRING: {
        if (count == 0)
            return LB_ERR;
        int found = findPrefix(l, index >= count ? -1 : index, text());
        if (found < 0)
            return LB_ERR;
        if (message == LB_SELECTSTRING) {
            if (multi)
                l.items[static_cast<std::size_t>(found)].selected = true;
            l.current = found;
            l.ensureVisible(*w, found);
        }
        return found;
    }
    case LB_SETTABSTOPS: {
        // Dialog units, four to a cell; no stops: every 8 cells, one: every that many.
        l.tabStops.clear();
        const auto* stops = reinterpret_cast<const int*>(lParam);
        if (wParam == 1 && stops && stops[0] / 4 > 0)
            for (int at = stops[0] / 4; at < 1000; at += stops[0] / 4)
                l.tabStops.push_back(at);
        else if (wParam > 1 && stops)
            for (WPARAM i = 0; i < wParam; ++i)
                if (stops[i] / 4 > (l.tabStops.empty() ? 0 : l.tabStops.back()))
                    l.tabStops.push_back(stops[i] / 4);
        return TRUE;
    }
    case LB_GETCARETINDEX:
        return l.current >= 0 && l.current < count ? l.current : 0;
    case LB_SETCARETINDEX:
        if (index < 0 || index >= count)
            return LB_ERR;
        l.current = index;
        l.ensureVisible(*w, index);
        return 0;
    case LB_GETTOPINDEX:
        return l.top;
    case LB_SETTOPINDEX:
        if (index < 0 || index >= std::max(1, count))
            return LB_ERR;
        l.top = index;
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL: {
        // Scrolls the list without moving its selection.
        const int last = std::max(0, count - l.visibleRows(*w));
        if (wParam == SB_LINEUP || wParam == SB_LINEDOWN)
            l.top = std::clamp(l.top + (wParam == SB_LINEUP ? -1 : 1), 0, last);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        rt().setFocus(hwnd);
        Window* again = rt().windows().get(hwnd);
        if (!again)
            return 0;
        auto& la = stateOf<ListControl>(*again);
        int i = la.top + static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        if (i < 0 || i >= static_cast<int>(la.items.size()))
            return 0;
        if (message == WM_LBUTTONDBLCLK) {
            // The first click chose the item; the second one opens it and changes no mark.
            la.current = i;
            if (again->style & LBS_NOTIFY)
                notifyParent(*again, LBN_DBLCLK);
            return 0;
        }
        if (multi)
            la.items[static_cast<std::size_t>(i)].selected = !la.items[static_cast<std::size_t>(i)].selected;
        la.current = i;
        notifySelChange(*again);
        return 0;
    }
    case WM_KEYDOWN: {
        if (count == 0)
            return 0;
        int target = l.current;
        int rows = l.visibleRows(*w);
        switch (wParam) {
        case VK_UP: target = std::max(0, l.current - 1); break;
        case VK_DOWN: target = std::min(count - 1, l.current + 1); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = count - 1; break;
        case VK_PRIOR: target = std::max(0, l.current - rows); break;
        case VK_NEXT: target = std::min(count - 1, l.current + rows); break;
        case VK_SPACE:
            if (multi && l.current >= 0) {
                l.items[static_cast<std::size_t>(l.current)].selected = !l.items[static_cast<std::size_t>(l.current)].selected;
                notifySelChange(*w);
            }
            return 0;
        default: return 0;
        }
        if (target < 0)
            target = 0;
        l.current = target;
        l.ensureVisible(*w, target);
        // A list of several selections says so too, as the old one did: its caret moved.
        notifySelChange(*w);
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void registerBuiltinControls(WindowManager& windows) {
    windows.registerBuiltinClass("BUTTON", buttonProc);
    windows.registerBuiltinClass("STATIC", staticProc);
    windows.registerBuiltinClass("EDIT", editProc);
    windows.registerBuiltinClass("LISTBOX", listProc);
    registerDialogClass(windows);
}

}  // namespace tz

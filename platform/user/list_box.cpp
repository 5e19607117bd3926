// LISTBOX: a list of one selection or several, sorted or not, that notifies its parent.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/ansi.h"
#include "tzhost.h"

#include "user/canvas.h"
#include "user/control.h"
#include "user/window.h"

namespace tz {

namespace {

class ListControl : public Control {
public:
    struct Item {
        std::string text;
        bool selected = false;
        std::string shown;  // UTF-8, shown in place of text where not empty
    };
    std::vector<Item> items;
    int current = -1;  // the caret item; in a list of one selection, the selected item
    int top = 0;
    std::vector<int> tabStops;  // cells from the text's start; none: every 8 cells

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
        for (const Item& item : items) look.items.push_back({item.text, item.selected, item.shown});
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
    Window* w = controlWindow(hwnd);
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
                while (at < count && compareNoCase(l.items[static_cast<std::size_t>(at)].text, s) <= 0) ++at;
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
            if (auto room = globalRoomAt(out))
                n = std::min(n, *room - 1);
            std::memcpy(out, text.data(), n);
            out[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case kListSetShownText:
            if (index < 0 || index >= count)
                return LB_ERR;
            l.items[static_cast<std::size_t>(index)].shown = text();
            return TRUE;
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
                for (auto& item : l.items) item.selected = wParam != 0;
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
                for (int at = stops[0] / 4; at < 1000; at += stops[0] / 4) l.tabStops.push_back(at);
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
            SetFocus(hwnd);
            Window* again = controlWindow(hwnd);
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
                case VK_UP:
                    target = std::max(0, l.current - 1);
                    break;
                case VK_DOWN:
                    target = std::min(count - 1, l.current + 1);
                    break;
                case VK_HOME:
                    target = 0;
                    break;
                case VK_END:
                    target = count - 1;
                    break;
                case VK_PRIOR:
                    target = std::max(0, l.current - rows);
                    break;
                case VK_NEXT:
                    target = std::min(count - 1, l.current + rows);
                    break;
                case VK_SPACE:
                    if (multi && l.current >= 0) {
                        l.items[static_cast<std::size_t>(l.current)].selected =
                            !l.items[static_cast<std::size_t>(l.current)].selected;
                        notifySelChange(*w);
                    }
                    return 0;
                default:
                    return 0;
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

void registerListBoxClass(WindowManager& windows) {
    windows.registerBuiltinClass("LISTBOX", listProc);
}

}  // namespace tz

// The dialog manager: dialogs from templates, their modal loop, keyboard handling in dialogs, and
// message boxes.
#include <algorithm>
#include <cstring>

#include "kernel/ansi.h"
#include "runtime/runtime.h"
#include "user/canvas.h"

using tz::Runtime;
using tz::Window;

namespace tz {
namespace {

Runtime& rt() {
    return Runtime::instance();
}

constexpr const char* kDialogClass = "#DIALOG";

LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = rt().windows().get(hwnd);
    // Messages that arrive while the window is being created come before its DialogInfo is
    // attached and get the default handling.
    if (!w || !w->dialog)
        return DefWindowProc(hwnd, message, wParam, lParam);
    DLGPROC proc = w->dialog->proc;
    BOOL handled = proc ? proc(hwnd, message, wParam, lParam) : FALSE;
    // The answer to WM_INITDIALOG goes back even when it is FALSE, because buildDialog reads it to
    // decide about the focus.
    if (message == WM_INITDIALOG || handled)
        return handled;
    if (message == WM_CLOSE) {
        // A dialog asked to close is cancelled, as the old dialog manager did.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // Posted rather than sent, so the cancel is handled as a later message of the loop.
        // Without a Cancel button the handle in lParam is 0.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

bool focusable(HWND h) {
    Window* w = rt().windows().get(h);
    // The dialog itself may not be shown yet (WM_INITDIALOG): its controls count.
    return w && w->control && w->control->takesFocus(*w) && w->visible && w->enabled;
}

// Follows the order of the dialog's direct children, which buildDialog creates in template order;
// hidden and disabled controls are left out.
std::vector<HWND> tabOrder(HWND dlg) {
    std::vector<HWND> out;
    if (Window* d = rt().windows().get(dlg))
        for (HWND c : d->children)
            if (Window* cw = rt().windows().get(c); cw && (cw->style & WS_TABSTOP) && focusable(c))
                out.push_back(c);
    return out;
}

UINT dialogCode(HWND h) {
    return rt().windows().get(h) ? static_cast<UINT>(SendMessage(h, WM_GETDLGCODE, 0, 0)) : 0;
}

bool isPushButton(HWND h) {
    return (dialogCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void focusByKeyboard(HWND h) {
    SetFocus(h);
    // Controls with a text selection get all their text selected, from 0 to 0xFFFF, so typing
    // replaces it.
    if (dialogCode(h) & DLGC_HASSETSEL)
        SendMessage(h, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void sendCommand(HWND dlg, int id) {
    HWND ctl = GetDlgItem(dlg, id);
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(ctl, BN_CLICKED));
}

HWND buildDialog(HINSTANCE hInst, const DialogTemplate& t, HWND owner, DLGPROC proc, bool modal, LPARAM initParam) {
    auto& windows = rt().windows();
    const WindowClass* dc = windows.findClass(kDialogClass);
    Rect r = dialogUnitsToCells(t.x, t.y, t.cx, t.cy);
    // The client area is the template's size; the frame goes around it.
    r.w += 2;
    // One cell of frame on each side: a template of 160 by 80 units is 40 by 10 cells inside, so
    // the window is 42 by 12.
    r.h += 2;
    if (owner) {
        // With an owner, the template's position counts from the client area of the owner's
        // top-level window.
        Rect oc = windows.clientRect(windows.topLevelOf(owner));
        r.x += oc.x;
        r.y += oc.y;
    }
    const bool maximized = (t.style & WS_MAXIMIZE) != 0;
    if (maximized) {
        auto [screenW, screenH] = rt().screenSize();
        // A maximized dialog covers the screen whatever its template says, so the template's units
        // are not kept for it further down.
        r = Rect{0, 0, screenW, screenH};
    } else {
        r = rt().fitOnScreen(r);
    }
    // The visible style is held back so that WM_INITDIALOG can fill the controls before the dialog
    // is seen; the template's own style decides later whether to show it.
    DWORD style = t.style & ~WS_VISIBLE;
    if (!(style & WS_CHILD))
        style |= WS_POPUP;
    Window* w = windows.create(*dc, t.caption, style, r, owner, 0, hInst, &rt().currentTask());
    if (!w)
        return 0;
    HWND dlg = w->handle;
    if (!maximized)
        w->units = Rect{t.x, t.y, t.cx, t.cy};
    w->dialog = std::make_unique<DialogInfo>();
    w->dialog->proc = proc;
    w->dialog->modal = modal;
    for (std::size_t i = 0; i < t.itemCount; ++i) {
        const DialogItemTemplate& item = t.items[i];
        Rect cr = dialogUnitsToCells(item.x, item.y, item.cx, item.cy);
        const WindowClass* cc = windows.findClass(item.className);
        // An item of an unknown class is left out and the rest of the dialog is still made.
        if (!cc)
            continue;
        Window* c = windows.create(*cc, item.text, item.style | WS_CHILD, cr, dlg, item.id, hInst, &rt().currentTask());
        if (c) {
            c->units = Rect{item.x, item.y, item.cx, item.cy};
            c->visible = (item.style & WS_VISIBLE) != 0;
            SendMessage(c->handle, WM_CREATE, 0, 0);
        }
    }
    if (maximized) {
        // Its size before it is set up, as the old platform sent it while making the window.
        const Rect client = windows.clientRect(dlg);
        SendMessage(dlg, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(static_cast<WORD>(client.w), static_cast<WORD>(client.h)));
    }
    std::vector<HWND> order = tabOrder(dlg);
    HWND first = order.empty() ? 0 : order.front();
    // The first tab stop goes along as wParam. A nonzero answer asks for the focus to be put
    // there; zero leaves the focus as the procedure set it.
    LRESULT setFocusDefault = SendMessage(dlg, WM_INITDIALOG, first, initParam);
    Window* again = windows.get(dlg);
    if (!again)
        return 0;
    if (t.style & WS_VISIBLE) {
        again->visible = true;
        rt().activate(dlg);
        SendMessage(dlg, WM_SHOWWINDOW, TRUE, 0);
    }
    // `first` was chosen before WM_INITDIALOG, whose handler may have destroyed that control.
    if (setFocusDefault && first && windows.get(first))
        focusByKeyboard(first);
    return dlg;
}

const DialogTemplate* findTemplate(HINSTANCE hInst, LPCSTR name) {
    Module* m = rt().modules().moduleOfInstance(hInst);
    return m ? m->findDialog(name) : nullptr;
}

// The owner is disabled before the dialog is made, as on the old platform, and enabled again
// before the dialog goes.
class DisabledOwner {
public:
    explicit DisabledOwner(HWND owner) : owner_(owner ? rt().windows().topLevelOf(owner) : 0) {
        Window* w = rt().windows().get(owner_);
        // Only an owner that was enabled is marked for restoring. One that was already disabled,
        // say by an outer dialog, stays disabled afterwards.
        disabled_ = w && w->enabled;
        if (disabled_)
            EnableWindow(owner_, FALSE);
    }
    ~DisabledOwner() { restore(); }
    void restore() {
        if (disabled_ && rt().windows().get(owner_))
            EnableWindow(owner_, TRUE);
        // Cleared so that the destructor does nothing after runModal has restored the owner; it
        // acts only on paths that never reach runModal.
        disabled_ = false;
    }

private:
    HWND owner_;
    bool disabled_ = false;
};

// Returns the result given to EndDialog, or -1 when the window disappears or message reading stops
// before that.
int runModal(HWND dlg, DisabledOwner& owner) {
    int result = -1;
    for (;;) {
        Window* w = rt().windows().get(dlg);
        if (!w)
            break;
        // Tested before waiting for a message, so an EndDialog called during WM_INITDIALOG ends
        // the loop without reading any.
        if (w->dialog->ended) {
            result = w->dialog->result;
            break;
        }
        MSG msg{};
        if (!rt().getMessage(&msg)) {
            // A quit request read here belongs to the whole task. It is posted again so that the
            // loop around this dialog also sees it, except when the scheduler is stopping.
            if (msg.message == WM_QUIT && !rt().scheduler().stopping())
                PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessage(dlg, &msg))
            DispatchMessage(&msg);
    }
    owner.restore();
    DestroyWindow(dlg);
    return result;
}

// ---- message boxes ---------------------------------------------------------------------------------

BOOL messageBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        int id = wParam;
        // Escape and WM_CLOSE both arrive as IDCANCEL. Without a Cancel button they count as OK in
        // a box with only OK, and as No in a Yes/No box.
        if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL))
            id = GetDlgItem(hwnd, IDOK) ? IDOK : IDNO;
        // Ids without a button are ignored: in a Yes/No box an Enter that arrives as IDOK does not
        // close it.
        if (GetDlgItem(hwnd, id) || id == IDCANCEL) {
            EndDialog(hwnd, id);
            return TRUE;
        }
    }
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Breaks at newlines, then cuts long lines at exactly `width` characters, even inside a word:
// "abcdef\ngh" at width 4 gives "abcd", "ef", "gh". A newline at the very end adds no line. The
// width must be above 0 or the cutting would never finish; MessageBox passes at least 20.
std::vector<std::string> wrapText(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string line = rest.substr(0, nl);
        rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
        while (line.size() > width) {
            lines.push_back(line.substr(0, width));
            line = line.substr(width);
        }
        lines.push_back(line);
    }
    // Empty text still gives one empty line, so the box keeps a text row.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

}  // namespace

void registerDialogClass(WindowManager& windows) {
    windows.registerBuiltinClass(kDialogClass, dialogWindowProc);
}

}  // namespace tz

int DialogBox(HINSTANCE hInst, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
    const tz::DialogTemplate* t = tz::findTemplate(hInst, templateName);
    if (!t)
        return -1;
    // Made before the dialog, so its destructor enables the owner again if building fails.
    tz::DisabledOwner disabled(owner);
    HWND dlg = tz::buildDialog(hInst, *t, owner, reinterpret_cast<DLGPROC>(dialogProc), true, 0);
    if (!dlg)
        return -1;
    return tz::runModal(dlg, disabled);
}

// The owner stays enabled, and 0 means that the template was not found or the window is gone.
HWND CreateDialog(HINSTANCE hInst, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
    const tz::DialogTemplate* t = tz::findTemplate(hInst, templateName);
    if (!t)
        return 0;
    return tz::buildDialog(hInst, *t, owner, reinterpret_cast<DLGPROC>(dialogProc), false, 0);
}

void EndDialog(HWND hDlg, int result) {
    Window* w = tz::rt().windows().get(hDlg);
    if (!w || !w->dialog)
        return;
    // Only a mark: the window still exists when this returns, so a dialog procedure can call it
    // and finish its message normally.
    w->dialog->ended = true;
    w->dialog->result = result;
    if (!w->dialog->modal) {
        w->visible = false;
        return;
    }
    // Wake the modal loop.
    PostMessage(hDlg, WM_NULL, 0, 0);
}

BOOL IsDialogMessage(HWND hDlg, MSG* msg) {
    auto& windows = tz::rt().windows();
    if (!msg || !windows.get(hDlg) || !windows.isDescendant(hDlg, msg->hwnd))
        return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->message) {
        case WM_KEYDOWN:
            switch (msg->wParam) {
                case VK_TAB: {
                    // The next control with a tab stop after the focus in template order, wrapping.
                    tz::Window* d = windows.get(hDlg);
                    const auto& kids = d->children;
                    const int n = static_cast<int>(kids.size());
                    auto at = std::find(kids.begin(), kids.end(), windows.focus());
                    int i = at == kids.end() ? (shift ? 0 : n - 1) : static_cast<int>(at - kids.begin());
                    for (int k = 1; k <= n; ++k) {
                        int j = ((shift ? i - k : i + k) % n + n) % n;
                        tz::Window* c = windows.get(kids[static_cast<std::size_t>(j)]);
                        if (c && (c->style & WS_TABSTOP) && tz::focusable(c->handle)) {
                            tz::focusByKeyboard(c->handle);
                            break;
                        }
                    }
                    return TRUE;
                }
                case VK_RETURN: {
                    // A focused push button is pressed; anywhere else Enter is OK.
                    const HWND focus = windows.focus();
                    if (focus && windows.isDescendant(hDlg, focus) && tz::isPushButton(focus) &&
                        windows.effectivelyEnabled(focus))
                        tz::sendCommand(hDlg, GetDlgCtrlID(focus));
                    else
                        tz::sendCommand(hDlg, IDOK);
                    return TRUE;
                }
                case VK_ESCAPE:
                    tz::sendCommand(hDlg, IDCANCEL);
                    return TRUE;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27)
                return TRUE;
            break;
        case WM_SYSCHAR: {
            // Alt with the letter after '&' chooses that control.
            char wanted = tz::ansiToUpper(static_cast<char>(msg->wParam));
            tz::Window* d = windows.get(hDlg);
            for (std::size_t i = 0; i < d->children.size(); ++i) {
                tz::Window* c = windows.get(d->children[i]);
                if (!c)
                    continue;
                int at = -1;
                std::string shown = tz::stripMnemonic(c->text, &at);
                if (at < 0 || tz::ansiToUpper(shown[static_cast<std::size_t>(at)]) != wanted)
                    continue;
                if (tz::dialogCode(c->handle) & DLGC_BUTTON) {
                    if (tz::focusable(c->handle))
                        SetFocus(c->handle);
                    SendMessage(hDlg, WM_COMMAND, c->id, MAKELPARAM(c->handle, BN_CLICKED));
                    return TRUE;
                }
                // A label chooses the next control that takes the focus.
                for (std::size_t j = i + 1; j < d->children.size(); ++j)
                    if (tz::focusable(d->children[j])) {
                        tz::focusByKeyboard(d->children[j]);
                        return TRUE;
                    }
            }
            return TRUE;
        }
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            break;
    }
    return FALSE;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    using namespace tz;
    std::string body = text ? text : "";
    std::string title = caption ? caption : "Error";
    auto [screenW, screenH] = rt().screenSize();
    std::size_t maxWidth = static_cast<std::size_t>(std::max(20, screenW - 6));
    std::vector<std::string> lines = wrapText(body, maxWidth);
    std::vector<std::pair<int, const char*>> buttons;
    switch (type & 0xF) {
        case MB_OKCANCEL:
            buttons = {{IDOK, "&OK"}, {IDCANCEL, "&Cancel"}};
            break;
        case MB_YESNO:
            buttons = {{IDYES, "&Yes"}, {IDNO, "&No"}};
            break;
        default:
            buttons = {{IDOK, "&OK"}};
            break;
    }
    std::size_t textWidth = title.size() + 4;
    for (const auto& l : lines) textWidth = std::max(textWidth, l.size() + 2);
    int buttonsWidth = static_cast<int>(buttons.size()) * 10;
    int width = std::max(static_cast<int>(textWidth), buttonsWidth + 2);
    int height = static_cast<int>(lines.size()) + 4;
    // Templates are in dialog units: four across and eight down for a cell.
    std::vector<DialogItemTemplate> items;
    std::vector<std::string> keep = lines;
    for (std::size_t i = 0; i < keep.size(); ++i)
        items.push_back({kNoControlId, "STATIC", keep[i].c_str(), 4, static_cast<short>(8 + 8 * i),
                         static_cast<short>(4 * (width - 2)), 8, SS_LEFT | WS_VISIBLE});
    int bx = (width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        items.push_back({static_cast<WORD>(buttons[i].first), "BUTTON", buttons[i].second,
                         static_cast<short>(4 * (bx + 10 * static_cast<int>(i))), static_cast<short>(8 * (height - 2)),
                         32, 8, (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | WS_VISIBLE});
    int x = std::max(0, (screenW - width - 2) / 2), y = std::max(0, (screenH - height - 2) / 2);
    DialogTemplate t{"#MSGBOX",
                     title.c_str(),
                     static_cast<short>(4 * x),
                     static_cast<short>(8 * y),
                     static_cast<short>(4 * width),
                     static_cast<short>(8 * height),
                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                     nullptr,
                     0,
                     items.data(),
                     items.size()};
    DisabledOwner disabled(owner);
    HWND dlg = buildDialog(0, t, 0, messageBoxProc, true, 0);
    if (!dlg)
        return 0;
    if (Window* w = rt().windows().get(dlg))
        w->dialog->isMessageBox = true;
    std::size_t record = rt().recordMessageBox({title, body, type, 0});
    int result = runModal(dlg, disabled);
    rt().setMessageBoxResult(record, result);
    return result;
}

// The USER routines over the runtime's window manager.
#include <algorithm>
#include <cstring>

#include "runtime/runtime.h"

using tz::Runtime;
using tz::Window;

namespace {

Runtime& rt() {
    return Runtime::instance();
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE, LPCSTR) {
    return 1;
}
HGDIOBJ GetStockObject(int object) {
    return static_cast<HGDIOBJ>(0x10 + object);
}

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return FALSE;
    tz::WindowClass c;
    c.name = wc->lpszClassName;
    c.proc = wc->lpfnWndProc;
    c.instance = wc->hInstance;
    c.style = wc->style;
    return rt().windows().registerClass(c) ? TRUE : FALSE;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE hInst, LPVOID param) {
    auto& windows = rt().windows();
    const tz::WindowClass* wc = className ? windows.findClass(className) : nullptr;
    if (!wc)
        return 0;
    // Only a child is refused for want of a live parent; for other windows the parent handle is
    // passed on unchecked.
    if ((style & WS_CHILD) && !windows.get(parent))
        return 0;
    // A child's menu argument carries its control id; for any other window 0 is passed and the
    // menu argument is not used.
    Window* w = windows.create(*wc, windowName, style, tz::Rect{x, y, width, height}, parent,
                               (style & WS_CHILD) ? menu : 0, hInst, &rt().currentTask());
    if (!w)
        return 0;
    // The handle is kept because WM_CREATE runs the program's procedure, which may destroy the
    // window and leave `w` dangling.
    HWND h = w->handle;
    if (rt().sendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        rt().destroyWindow(h);
        return 0;
    }
    // Shown only after WM_CREATE has succeeded, and only if the window outlived it; a child is
    // made visible without being activated.
    if (Window* again = windows.get(h); again && (style & WS_VISIBLE)) {
        again->visible = true;
        if (!again->isChild())
            rt().activate(h);
    }
    return h;
}

BOOL DestroyWindow(HWND hwnd) {
    return rt().destroyWindow(hwnd) ? TRUE : FALSE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = rt().windows().get(hwnd);
    if (!w)
        return 0;
    switch (message) {
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0 || !lParam)
                return 0;
            std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(wParam) - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            rt().destroyWindow(hwnd);
            return 0;
        default:
            return 0;
    }
}

// Every command except SW_HIDE shows the window. The result is the visibility before the call, and
// WM_SHOWWINDOW is sent only when the visibility changed.
BOOL ShowWindow(HWND hwnd, int nCmdShow) {
    Window* w = rt().windows().get(hwnd);
    if (!w)
        return FALSE;
    bool was = w->visible;
    w->visible = nCmdShow != SW_HIDE;
    if (w->visible && !w->isChild())
        rt().activate(hwnd);
    if (was != w->visible)
        rt().sendMessage(hwnd, WM_SHOWWINDOW, w->visible ? TRUE : FALSE, 0);
    return was ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    Window* w = rt().windows().get(hwnd);
    if (!w)
        return FALSE;
    w->rect = tz::Rect{x, y, width, height};
    w->units.reset();  // placed in cells now
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return rt().windows().get(hwnd) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = rt().windows().get(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled = !w->enabled;
    w->enabled = enable != FALSE;
    // A disabled window must not keep the keyboard, so the focus is dropped when it lies within
    // this window.
    if (!w->enabled && rt().windows().focus() && rt().windows().isDescendant(hwnd, rt().windows().focus()))
        rt().setFocus(0);
    // Equal values mean a change, since one is "was disabled" and the other "is enabled": enabling
    // a disabled window gives true and true, disabling an enabled one false and false.
    if (wasDisabled == w->enabled)
        rt().sendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    return rt().windows().effectivelyEnabled(hwnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
    Window* w = rt().windows().get(hwnd);
    if (!w)
        return 0;
    // A window that is not a child reports its owner here, which may be 0.
    return w->isChild() ? w->parent : w->owner;
}

HWND SetFocus(HWND hwnd) {
    return rt().setFocus(hwnd);
}
HWND GetFocus() {
    return rt().windows().focus();
}
HWND GetActiveWindow() {
    return rt().windows().active();
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    rt().sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Emptied first, so the caller reads an empty string even when the window is gone or writes
    // nothing.
    buffer[0] = 0;
    return static_cast<int>(
        rt().sendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = rt().windows().get(hwnd);
    return w ? w->id : 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
    Window* w = rt().windows().get(hwnd);
    return w && index == GWL_STYLE ? static_cast<LONG>(w->style) : 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* w = rt().windows().get(hwnd);
    if (!w || index != GWL_STYLE)
        return 0;
    const LONG was = static_cast<LONG>(w->style);
    w->style = static_cast<DWORD>(value);
    return was;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return rt().sendMessage(hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return rt().postMessage(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

// The window and message range filters are ignored. A null `msg` still takes a message, which is
// then lost.
BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
    MSG local{};
    bool more = rt().getMessage(msg ? msg : &local);
    return more ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT flags) {
    MSG local{};
    return rt().peekMessage(msg ? msg : &local, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}  // characters are made when keys are retrieved

LRESULT DispatchMessage(const MSG* msg) {
    return msg ? rt().dispatch(*msg) : 0;
}

void PostQuitMessage(int exitCode) {
    tz::Task& task = rt().currentTask();
    // No message is queued here; the request is a flag on the running task. The exit code holds
    // only until WinMain returns, because startModuleTask then stores WinMain's own result over
    // it.
    task.quitPosted = true;
    task.exitCode = exitCode;
}

HWND GetDlgItem(HWND hDlg, int id) {
    Window* w = rt().windows().get(hDlg);
    if (!w)
        return 0;
    // Looks at direct children only, and the first match wins. The id is cut to a WORD before
    // comparing, so -1 looks for 65535.
    for (HWND c : w->children)
        if (Window* cw = rt().windows().get(c); cw && cw->id == static_cast<WORD>(id))
            return c;
    return 0;
}

void SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
    SetWindowText(GetDlgItem(hDlg, id), text);
}

int GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int size) {
    return GetWindowText(GetDlgItem(hDlg, id), buffer, size);
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return rt().sendMessage(GetDlgItem(hDlg, id), message, wParam, lParam);
}

// Ids in the range without a control are skipped. With 10 to 12 and checkId 11 the controls get 0,
// 1, 0; a checkId outside the range clears them all.
void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND h = GetDlgItem(hDlg, id))
            rt().sendMessage(h, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

void CheckDlgButton(HWND hDlg, int id, UINT check) {
    SendDlgItemMessage(hDlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND hDlg, int id) {
    return static_cast<UINT>(SendDlgItemMessage(hDlg, id, BM_GETCHECK, 0, 0));
}

FARPROC SetWindowsHook(int filterType, FARPROC hookProc) {
    // Keyboard hooks are the one kind supported; any other type is refused.
    if (filterType != WH_KEYBOARD || !hookProc)
        return nullptr;
    return rt().hooks().install(hookProc);
}

BOOL UnhookWindowsHook(int filterType, FARPROC hookProc) {
    if (filterType != WH_KEYBOARD)
        return FALSE;
    return rt().hooks().remove(hookProc) ? TRUE : FALSE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, FARPROC* lplpfnNextHook) {
    return rt().hooks().callNext(code, wParam, lParam, lplpfnNextHook);
}

SHORT GetKeyState(int virtualKey) {
    return rt().keys().query(virtualKey);
}

// Windows of the runtime: classes, the window table with 16-bit handles, parent and owner links,
// focus and activation. Positions are in character cells; dialog templates are converted to cells
// in one place (dialogUnitsToCells).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tzwin.h"

namespace tz {

class Task;
struct ControlLook;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// One dialog unit is a quarter of a cell across and an eighth of a cell down.
Rect dialogUnitsToCells(int x, int y, int cx, int cy);

struct Window;

// Behaviour of a built-in control beyond its window procedure: what it shows, and what it wants
// from the dialog manager.
class Control {
public:
    virtual ~Control() = default;
    // Fills in what is its own in its look: the kind, and its states and contents. The window's
    // text, rectangles, focus and enabling are already there.
    virtual void publish(const Window& window, ControlLook& look) const = 0;
    virtual bool takesFocus(const Window& window) const = 0;
    // A click inside it belongs to what lies under it (a group box frames other controls).
    virtual bool passesClicks(const Window&) const { return false; }
    // The cells its label needs across; a label wider than the control runs on into free cells
    // to its right (cells are coarser than the old platform's proportional font). 0: none.
    virtual int labelWidth(const Window&) const { return 0; }
};

struct DialogInfo {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND lastFocus = 0;
    bool isMessageBox = false;
};

struct WindowClass {
    std::string name;  // upper case
    WNDPROC proc = nullptr;
    HINSTANCE instance = 0;
    WORD style = 0;
    bool builtin = false;
};

struct Window {
    HWND handle = 0;
    std::string className;  // upper case
    WNDPROC proc = nullptr;
    std::string text;
    WORD id = 0;
    DWORD style = 0;
    HWND parent = 0;
    HWND owner = 0;
    Task* task = nullptr;
    HINSTANCE instance = 0;
    Rect rect;  // cells; a child's is relative to its parent's client area
    // Dialog units as its template gave them (a dialog's: its client area); none: made in cells.
    std::optional<Rect> units;
    bool enabled = true;
    bool visible = false;
    bool destroying = false;
    std::vector<HWND> children;
    std::unique_ptr<Control> control;
    std::unique_ptr<DialogInfo> dialog;
    LPARAM userData = 0;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool hasFrame() const { return (style & (WS_CAPTION | WS_BORDER)) != 0 || (style & DS_MODALFRAME) != 0; }
};

class WindowManager {
public:
    WindowManager();

    bool registerClass(const WindowClass& wc);
    void registerBuiltinClass(const std::string& name, WNDPROC proc);
    const WindowClass* findClass(std::string_view name) const;
    void unregisterClassesOf(HINSTANCE instance);

    Window* get(HWND h);
    const Window* get(HWND h) const;
    Window* create(const WindowClass& wc, LPCSTR text, DWORD style, Rect rect, HWND parent, WORD id, HINSTANCE instance,
                   Task* task);
    void forget(HWND h);  // the table entry only; DestroyWindow does the work

    std::vector<HWND> topLevel() const { return zorder_; }  // bottom to top
    std::vector<HWND> windowsOf(const Task* task) const;
    HWND topLevelOf(HWND h) const;
    bool isDescendant(HWND ancestor, HWND h) const;
    Rect screenRect(HWND h) const;  // absolute cells of the whole window
    Rect clientRect(HWND h) const;  // absolute cells of its client area
    bool effectivelyEnabled(HWND h) const;
    bool effectivelyVisible(HWND h) const;

    HWND focus() const { return focus_; }
    HWND active() const { return active_; }
    void setFocusHandle(HWND h) { focus_ = h; }
    void setActiveHandle(HWND h);
    void raise(HWND topLevel);
    HWND topmostVisible(HWND except) const;

    // The deepest visible window at an absolute cell, topmost first.
    HWND windowAt(int x, int y) const;

private:
    HWND windowAtIn(HWND h, int x, int y) const;

    std::map<std::string, WindowClass> classes_;
    std::map<HWND, std::unique_ptr<Window>> windows_;
    std::vector<HWND> zorder_;
    HWND focus_ = 0;
    HWND active_ = 0;
    WORD next_ = 0x0200;
};

}  // namespace tz

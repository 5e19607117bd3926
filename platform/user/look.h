// What the windows show, as data: one look per top-level window, with an entry for the window
// itself and one for each visible control in drawing order. Controls publish their entry; drivers
// draw these looks (in cells or in pixels) and place the caret from them, never asking a control
// what it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tzwin.h"
#include "user/window.h"

namespace tz {

enum class LookKind {
    Frame,  // a top-level window or a framed child: frame and caption
    Plain,  // a window without frame or control: its area only
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    StaticText,
    BlackRect,
    EditField,
    ListBox,
};

enum class TextAlign { Left, Center, Right };

struct ListItemLook {
    std::string text;
    bool selected = false;
    std::string shown;  // UTF-8: shown in place of text where not empty (kListSetShownText)
};

struct ControlLook {
    HWND window = 0;
    WORD id = 0;
    LookKind kind = LookKind::Plain;
    Rect units;          // absolute dialog units: a control's as its template gave them, from its
                         // parent's client area; else cells x 4 across and x 8 down
    Rect cells;          // absolute cells
    Rect clip;           // absolute cells it may draw in (its parent's client area)
    int labelCells = 0;  // cells across its label may take, past its own width where free
    std::string text;    // with the '&' taken out
    int mnemonic = -1;   // index in text of the letter after '&'
    TextAlign align = TextAlign::Left;
    bool focused = false;
    bool checked = false;
    bool enabled = true;
    bool passesClicks = false;  // a click inside it reaches what lies under it (a group box)
    bool active = false;        // Frame: the active window
    bool captioned = false;     // Frame: it shows its text on its top line
    bool modalFrame = false;    // Frame: the thick frame of a modal dialog
    bool systemMenu = false;    // Frame: its caption has the system menu (WS_SYSMENU)
    bool password = false;      // EditField: text is already masked
    // ListBox
    std::vector<ListItemLook> items;
    std::vector<int> tabStops;  // cells from the text's start; none: every 8 cells
    int topIndex = 0;
    int caretIndex = -1;  // the caret item, -1: none
    bool multipleSelection = false;
    bool scrollBar = false;  // a scroll bar is shown (more items than rows)
    // EditField: caret and selection, as indexes into text
    std::size_t caret = 0;
    std::size_t selectionStart = 0, selectionEnd = 0;
};

struct WindowLook {
    HWND window = 0;
    bool active = false;               // the active window
    bool dialog = false;               // a dialog or message box
    HWND owner = 0;                    // the top-level window it belongs to, 0: none
    Rect cells;                        // the whole window, absolute cells
    Rect clientUnits;                  // its client area in absolute dialog units (a dialog's: the template's size)
    std::vector<ControlLook> entries;  // the window's own entry first, then what it holds
};

using ScreenLooks = std::vector<WindowLook>;  // bottom to top

// The look of every visible top-level window.
ScreenLooks publishLooks(const WindowManager& windows);

// The entry of a window in the looks, or nullptr.
const ControlLook* findLook(const ScreenLooks& looks, HWND window);
// The look of the active window, or nullptr.
const WindowLook* activeLook(const ScreenLooks& looks);
// What a click at absolute dialog units (x, y) reaches: in the topmost window that holds the
// point, the last entry drawn there that holds it and takes clicks; nullptr outside every window.
const ControlLook* lookAtUnits(const ScreenLooks& looks, int x, int y);
// The entry of the enabled control with that id in a window's look, or nullptr.
const ControlLook* enabledControl(const WindowLook& look, WORD id);

}  // namespace tz

// What the graphical driver draws: each top-level window of the runtime with its controls, as
// plain data. Rectangles are in dialog units; the painter turns them into pixels.
#pragma once

#include <string>
#include <vector>

#include "drivers/graphical/units.h"
#include "tzwin.h"
#include "user/look.h"
#include "user/window.h"

namespace tz::gui {

// A list box row as the painter draws it: in a list of one selection its caret row is selected.
using ListRow = ListItemLook;

struct SceneControl {
    HWND handle = 0;
    int id = 0;
    LookKind part = LookKind::StaticText;  // never Frame or Plain
    UnitRect units;                        // within the client area of its window
    std::string text;                      // with its '&' taken out (a password field's already masked)
    int mnemonic = -1;                     // index in text of the letter after '&', -1: none
    TextAlign align = TextAlign::Left;
    bool focused = false;
    bool checked = false;
    bool enabled = true;
    bool border = false;        // a list box or edit field with a frame
    bool passesClicks = false;  // a click inside it reaches what lies under it (a group box)
    // Edit fields: the caret and the selection, as character indexes.
    int caret = 0;
    int selStart = 0, selEnd = 0;
    // List boxes.
    std::vector<ListRow> rows;
    int top = 0;
    int caretRow = -1;
    bool scrollBar = false;
    bool multiple = false;      // several selections
    std::vector<int> tabStops;  // dialog units from the text's start; none: every 32
};

enum class FrameKind { None, Thin, Modal };

struct SceneWindow {
    HWND handle = 0;
    HWND owner = 0;  // the top-level window it belongs to, 0 for none
    std::string caption;
    FrameKind frame = FrameKind::Thin;
    bool captionBar = true;
    bool systemMenu = false;  // the caption bar has the system menu box
    bool active = false;
    bool enabled = true;
    Rect cells;                          // where the runtime has it, in cells of its screen
    UnitRect units;                      // the client area's size
    std::vector<SceneControl> controls;  // in drawing order
};

// The height of one list box row in dialog units: one line of the font.
constexpr int kListRowUnits = 8;

// The control at a point of the client area in units, topmost first; null for none.
const SceneControl* controlAt(const SceneWindow& window, int ux, int uy);

}  // namespace tz::gui

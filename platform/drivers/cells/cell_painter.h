// The painter of the cell drivers (headless and terminal): the looks of the windows drawn into a
// grid of character cells, one dialog unit being a quarter of a cell across and an eighth down.
#pragma once

#include <optional>

#include "user/canvas.h"
#include "user/look.h"

namespace tz::cells {

struct CellPoint {
    int x = 0, y = 0;
    friend bool operator==(const CellPoint&, const CellPoint&) = default;
};

void paint(Canvas& canvas, const ControlLook& look);
// Where the frame of a list box stands: the ring of cells around it, when the ring lies in the
// list's clip and nothing else of the window draws there. It may lie on the lower or side lines
// of a group box around the list (the lines join), never on its top line, which holds its label.
// None without that room: the list then shows no frame.
std::optional<Rect> listFrame(const WindowLook& window, const ControlLook& list);
// A window's entries in drawing order, then the frames of its list boxes.
void paintWindowLook(Canvas& canvas, const WindowLook& window);
// Every window of the looks, bottom to top, on a canvas of the screen's size or larger where a
// window reaches past it.
Canvas paintScreen(const ScreenLooks& looks, int screenWidth, int screenHeight);
// Where the caret of a control stands in absolute cells: in an edit field at its caret, in a list
// on its caret item (on its first row without one, so that the focus shows). None elsewhere.
std::optional<CellPoint> caretCell(const ControlLook& look);

}  // namespace tz::cells

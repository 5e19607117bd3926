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
// Every window of the looks, bottom to top, on a canvas of the screen's size or larger where a
// window reaches past it.
Canvas paintScreen(const ScreenLooks& looks, int screenWidth, int screenHeight);
// Where the caret of a control stands in absolute cells: in an edit field at its caret, in a list
// on its caret item (on its first row without one, so that the focus shows). None elsewhere.
std::optional<CellPoint> caretCell(const ControlLook& look);

}  // namespace tz::cells

// A dialog taller than the screen of a cell driver, laid out on fewer rows: rows that show
// nothing but lines running down (blank rows) go first, then rows that show only black lines
// across, until the dialog fits. Controls keep their order and their columns; no row of a
// list box, no label and no line of a frame across goes, and a row goes only where no two frames
// come to touch. A dialog that still does not fit keeps what it could not give up.
#pragma once

#include <vector>

#include "user/look.h"

namespace tz::cells {

// A window laid on fewer rows: the screen rows its shown rows stand for, top to bottom.
struct CloserWindow {
    HWND window = 0;
    Rect shown;             // where it is shown, absolute cells
    std::vector<int> rows;  // rows[i]: the screen row shown on row shown.y + i
};

struct RowLayout {
    ScreenLooks looks;                 // as shown: the entries of a closer window moved up
    std::vector<CloserWindow> closer;  // the windows laid closer

    // The screen row that the shown cell (x, y) stands for: in the topmost window shown there.
    int screenRow(int x, int y) const;
};

// The looks for a screen of `screenHeight` rows, each dialog taller than it laid closer.
RowLayout layRowsCloser(const ScreenLooks& looks, int screenHeight);

}  // namespace tz::cells

// The terminal's window onto the runtime's screen. A terminal smaller than what the windows need
// shows a part of it that follows the focus, and gives its last row to a status line saying so.
#pragma once

#include <optional>
#include <string>

#include "user/window.h"

namespace tz::term {

struct View {
    int x = 0;  // the screen cell shown at the terminal's top left
    int y = 0;
    int width = 0;  // screen cells shown
    int height = 0;
    bool clipped = false;  // the screen does not fit: the terminal's last row is the status line

    friend bool operator==(const View&, const View&) = default;
};

// Where the view stands for a terminal of termW x termH over a screen of screenW x screenH: where
// it stood before when that still shows `keep` (the focused control), else moved just enough to
// show it (its top left first when it is larger than the view).
View placeView(int termW, int termH, int screenW, int screenH, std::optional<Rect> keep, View previous);

// The status line of a clipped view.
std::string clippedNotice(int termW, int termH, int screenW, int screenH, const View& view);

}  // namespace tz::term

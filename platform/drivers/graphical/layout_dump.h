// The layout a window was drawn with, as text: the window's place on the screen, its frame and
// the base units, then each control's pixel rectangle (in the window's picture) and its text.
//
//   window 0x0203 "Setup PKZip" at 120 80 size 412 300 client 4 24 400 272 base 7 16 active keyboard
//   control 1 default 10 20 80 28 "OK" focused
//   control 301 list 1 37 351 256 "" top 0 caret 2 stops 138 237 336
//     row 0 selected "ALPHA.TXT"
#pragma once

#include <string>
#include <vector>

#include "drivers/graphical/painter.h"
#include "drivers/graphical/scene.h"

namespace tz::gui {

// `keyboard`: the window has the keyboard.
std::string layoutText(const SceneWindow& window, BaseUnits base, int screenX, int screenY, bool keyboard = false);

// The name a part goes by in the layout text.
const char* partName(LookKind part);

}  // namespace tz::gui

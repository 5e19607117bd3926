// The host's dialog: its template, and the placing of its panels and buttons over whatever
// client area the screen gives it.
#pragma once

#include "tzmodule.h"

namespace tz::host {

// The dialog "TAZLE" the runtime builds the host's window from.
const DialogTemplate& hostDialogTemplate();

// Panels and buttons over the whole client area of width by height cells; a smaller area than
// the host lays out in grows the window to it.
void layOut(HWND dialog, int width, int height);

}  // namespace tz::host

// The panels' keys beside the file work: Alt+. shows or hides the hidden files, Ctrl+G goes to a
// path typed for the panel, typed letters move the caret to a name (type-ahead), and Tab passes
// over the buttons that have no command.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tzwin.h"

namespace tz::host {

// Alt+.: the hidden files shown or hidden in both panels.
bool isShowHiddenKey(const MSG& msg);

}  // namespace tz::host

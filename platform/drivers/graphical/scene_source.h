// The looks the windows publish, as the graphical driver draws them: each top-level window with
// its controls in units of its own client area.
#pragma once

#include <vector>

#include "drivers/graphical/scene.h"
#include "user/look.h"

namespace tz::gui {

std::vector<SceneWindow> sceneOf(const ScreenLooks& looks);

}  // namespace tz::gui

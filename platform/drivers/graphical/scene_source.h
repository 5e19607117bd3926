// The scene of the runtime as it stands: every visible top-level window, bottom to top, with
// its controls and their states.
#pragma once

#include <vector>

#include "drivers/graphical/scene.h"

namespace tz {
class Runtime;
}

namespace tz::gui {

std::vector<SceneWindow> currentScene(Runtime& runtime);

}  // namespace tz::gui

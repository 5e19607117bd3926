#include "drivers/graphical/scene.h"

namespace tz::gui {

const SceneControl* controlAt(const SceneWindow& window, int ux, int uy) {
    // Topmost first; a group box lets the click through to what it holds.
    for (auto c = window.controls.rbegin(); c != window.controls.rend(); ++c) {
        const UnitRect& r = c->units;
        if (ux >= r.x && uy >= r.y && ux < r.x + r.w && uy < r.y + r.h && !c->passesClicks)
            return &*c;
    }
    return nullptr;
}

}  // namespace tz::gui

#include "drivers/graphical/scene.h"


namespace tz::gui {

const SceneControl* controlAt(const SceneWindow& window, int ux, int uy) {
    const SceneControl* found = nullptr;
    for (const SceneControl& c : window.controls) {
        const UnitRect& r = c.units;
        if (ux >= r.x && uy >= r.y && ux < r.x + r.w && uy < r.y + r.h) {
            // A group box lies under the controls it holds: they win.
            if (!found || found->part == LookKind::GroupBox || c.part != LookKind::GroupBox)
                found = &c;
        }
    }
    return found;
}

}  // namespace tz::gui

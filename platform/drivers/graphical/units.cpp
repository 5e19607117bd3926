#include "drivers/graphical/units.h"

namespace tz::gui {

namespace {

int toPixelsX(int units, BaseUnits base) { return units * base.x / 4; }
int toPixelsY(int units, BaseUnits base) { return units * base.y / 8; }

}  // namespace

PixelRect unitsToPixels(const UnitRect& u, BaseUnits base) {
    const int left = toPixelsX(u.x, base), top = toPixelsY(u.y, base);
    return PixelRect{left, top, toPixelsX(u.x + u.w, base) - left, toPixelsY(u.y + u.h, base) - top};
}

int pixelsToUnitsX(int px, BaseUnits base) { return base.x > 0 ? px * 4 / base.x : 0; }
int pixelsToUnitsY(int py, BaseUnits base) { return base.y > 0 ? py * 8 / base.y : 0; }

}  // namespace tz::gui

#include "drivers/graphical/units.h"

namespace tz::gui {

namespace {

int toPixelsX(int units, BaseUnits base) {
    return units * base.x / 4;
}
int toPixelsY(int units, BaseUnits base) {
    return units * base.y / 8;
}

}  // namespace

PixelRect unitsToPixels(const UnitRect& u, BaseUnits base) {
    const int left = toPixelsX(u.x, base), top = toPixelsY(u.y, base);
    return PixelRect{left, top, toPixelsX(u.x + u.w, base) - left, toPixelsY(u.y + u.h, base) - top};
}

namespace {

// The unit whose pixels hold `p`: the one the conversion above draws there.
template <typename ToPixels>
int unitAt(int p, int estimate, ToPixels toPixels) {
    int u = estimate;
    while (toPixels(u + 1) <= p) ++u;
    while (u > 0 && toPixels(u) > p) --u;
    return u;
}

}  // namespace

int pixelsToUnitsX(int px, BaseUnits base) {
    if (base.x <= 0)
        return 0;
    return unitAt(px, px * 4 / base.x, [&](int u) { return toPixelsX(u, base); });
}

int pixelsToUnitsY(int py, BaseUnits base) {
    if (base.y <= 0)
        return 0;
    return unitAt(py, py * 8 / base.y, [&](int u) { return toPixelsY(u, base); });
}

}  // namespace tz::gui

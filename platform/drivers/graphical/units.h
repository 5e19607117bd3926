// Dialog units and pixels. A dialog unit is a quarter of the font's average character width
// across and an eighth of its height down; this is the one place that converts them.
#pragma once

namespace tz::gui {

// The font's average character width and height in pixels.
struct BaseUnits {
    int x = 8;
    int y = 16;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const PixelRect&) const = default;
};

struct UnitRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const UnitRect&) const = default;
};

// Both edges are converted, so that two controls that touch in units touch in pixels.
PixelRect unitsToPixels(const UnitRect& units, BaseUnits base);
// A point in pixels back in the dialog unit whose pixels hold it, for the mouse.
int pixelsToUnitsX(int px, BaseUnits base);
int pixelsToUnitsY(int py, BaseUnits base);

}  // namespace tz::gui

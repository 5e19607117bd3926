#include <gtest/gtest.h>

#include "drivers/graphical/units.h"

namespace {

using tz::gui::BaseUnits;
using tz::gui::PixelRect;
using tz::gui::UnitRect;

struct UnitsCase {
    UnitRect units;
    BaseUnits base;
    PixelRect pixels;
};

TEST(DialogUnits, BecomePixelsThroughTheBaseUnitsAtBothEdges) {
    const UnitsCase cases[] = {
        {{0, 0, 4, 8}, {8, 16}, {0, 0, 8, 16}},         // one average letter, one line
        {{8, 4, 40, 14}, {8, 16}, {16, 8, 80, 28}},     // a push button of the old templates
        {{1, 1, 1, 1}, {7, 13}, {1, 1, 2, 2}},          // x: 1*7/4 = 1 to 2*7/4 = 3; y: 13/8 = 1 to 26/8 = 3
        {{3, 3, 3, 3}, {7, 13}, {5, 4, 5, 5}},          // right 6*7/4 = 10, bottom 6*13/8 = 9
        {{296, 216, 0, 0}, {9, 16}, {666, 432, 0, 0}},  // a dialog's far corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.units.x << "," << c.units.y << " " << c.units.w << "x" << c.units.h
                                          << " base " << c.base.x << "x" << c.base.y);
        EXPECT_EQ(tz::gui::unitsToPixels(c.units, c.base), c.pixels);
    }
}

// Holds because edges are converted, not sizes. At x = 1 the right edge is 6*7/4 = 10, where the
// neighbour starts; converting the width alone gives 1 + 5*7/4 = 9 and a gap.
TEST(DialogUnits, NeighboursInUnitsTouchInPixels) {
    const BaseUnits base{7, 13};
    for (int x = 0; x < 40; ++x) {
        const PixelRect left = tz::gui::unitsToPixels(UnitRect{x, x, 5, 3}, base);
        const PixelRect right = tz::gui::unitsToPixels(UnitRect{x + 5, x + 3, 5, 3}, base);
        EXPECT_EQ(left.x + left.w, right.x) << x;
        EXPECT_EQ(left.y + left.h, right.y) << x;
    }
}

TEST(DialogUnits, APixelGoesBackToTheUnitItLiesIn) {
    const BaseUnits base{9, 16};
    for (int u = 0; u < 100; ++u) {
        const PixelRect r = tz::gui::unitsToPixels(UnitRect{u, u, 1, 1}, base);
        for (int px = r.x; px < r.x + r.w; ++px) EXPECT_EQ(tz::gui::pixelsToUnitsX(px, base), u) << px;
        for (int py = r.y; py < r.y + r.h; ++py) EXPECT_EQ(tz::gui::pixelsToUnitsY(py, base), u) << py;
    }
}

}  // namespace

// The window's units against the screen's device pixels, at whole and
// fractional device pixel ratios.
#include "platform/forms/device_pixels.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DevicePixels, UnitsHoldThePixelsAndPixelsCoverTheUnits) {
    const struct {
        int pixels;
        qreal ratio;
        int units;    // UnitsHolding
        int covered;  // DevicePixelsCovering(units)
        // True only at whole ratios here. Fractional ones give false even where the numbers come
        // out even: 96 pixels at 1.5 are 64 units, which cover 96 pixels again.
        bool exact;   // ExactlyFillsUnits
    } cases[] = {
        {64, 1, 64, 64, true},     {64, 2, 32, 64, true},    {63, 2, 32, 64, false},
        {64, 1.25, 52, 65, false}, {96, 1.2, 80, 96, false}, {96, 1.5, 64, 96, false},
        {1, 3, 1, 3, false},
    };
    for (const auto& length : cases) {
        SCOPED_TRACE(testing::Message() << length.pixels << " px at " << length.ratio);
        // Units round up so that no pixel is cut off: 64 / 1.25 = 51.2 gives 52 units, and those
        // cover 52 * 1.25 = 65 pixels, one more than the picture has.
        const QSize units = UnitsHolding({length.pixels, length.pixels}, length.ratio);
        EXPECT_EQ(units, QSize(length.units, length.units));
        EXPECT_EQ(DevicePixelsCovering(units, length.ratio), QSize(length.covered, length.covered));
        EXPECT_EQ(ExactlyFillsUnits({length.pixels, length.pixels}, length.ratio), length.exact);
    }
}

TEST(DevicePixels, RectanglesThatMeetInUnitsMeetInPixels) {
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        for (int x = 0; x < 8; ++x) {
            const QRect left = DevicePixelsOf({x, 0, 1, 1}, ratio);
            // Starts at the unit edge where `left` ends. At 1.25 the edge at unit 1 falls on pixel
            // 1.25, and both rectangles must round it alike or a gap or overlap appears.
            const QRect right = DevicePixelsOf({x + 1, 0, 3, 1}, ratio);
            // QRect::right() is the last column inside the rectangle, hence the + 1.
            EXPECT_EQ(left.right() + 1, right.left());
            EXPECT_EQ(DevicePixelsOf({x, 0, 4, 1}, ratio), left | right);
        }
    }
    EXPECT_EQ(DevicePixelsOf({160, 16, 32, 16}, 2), QRect(320, 32, 64, 32));
}

}  // namespace
}  // namespace platform

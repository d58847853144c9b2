#pragma once

#include <QRect>
#include <QSize>

namespace platform {

// Widget geometry is in the window's own units; the screen has device pixels,
// `ratio` of them to a unit along each axis: 1 on a classic screen, 2 on most
// 4K laptops, 1.25 or 1.5 where the desktop scales by a fraction.

// The device pixels that cover `units`: a client area's backing image.
QSize DevicePixelsCovering(QSize units, qreal ratio);
// The fewest whole units that hold `pixels` device pixels: a box that shows
// a picture at one texel per device pixel.
QSize UnitsHolding(QSize pixels, qreal ratio);
// The device pixels a rectangle of units falls on, each edge rounded to the
// nearest pixel, so rectangles that meet in units meet in pixels too.
QRect DevicePixelsOf(const QRect& units, qreal ratio);
// Whether `ratio` is a whole number: every unit's edge is a device pixel's.
bool IsWholeRatio(qreal ratio);
// Whether a box of UnitsHolding(pixels) shows those pixels and nothing else,
// wherever it stands: at a whole ratio, when they fill its units exactly. At
// a fractional ratio a box's edges may fall inside a device pixel.
bool ExactlyFillsUnits(QSize pixels, qreal ratio);

}  // namespace platform

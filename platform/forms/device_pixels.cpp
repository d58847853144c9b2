#include "platform/forms/device_pixels.h"

#include <cmath>

namespace platform {
namespace {

// Products and quotients of ratios such as 1.1 are off by far less than this
// from the whole numbers they stand for.
constexpr double kSlack = 1e-6;

int CeilOf(double length) { return static_cast<int>(std::ceil(length - kSlack)); }

int RoundOf(double length) { return static_cast<int>(std::lround(length)); }

}  // namespace

QSize DevicePixelsCovering(QSize units, qreal ratio) {
    return {CeilOf(units.width() * ratio), CeilOf(units.height() * ratio)};
}

QSize UnitsHolding(QSize pixels, qreal ratio) {
    return {CeilOf(pixels.width() / ratio), CeilOf(pixels.height() / ratio)};
}

QRect DevicePixelsOf(const QRect& units, qreal ratio) {
    const int left = RoundOf(units.x() * ratio);
    const int top = RoundOf(units.y() * ratio);
    const int right = RoundOf((units.x() + units.width()) * ratio);
    const int bottom = RoundOf((units.y() + units.height()) * ratio);
    return {left, top, right - left, bottom - top};
}

bool IsWholeRatio(qreal ratio) { return std::abs(ratio - std::round(ratio)) < kSlack; }

bool ExactlyFillsUnits(QSize pixels, qreal ratio) {
    return IsWholeRatio(ratio) &&
           DevicePixelsCovering(UnitsHolding(pixels, ratio), ratio) == pixels;
}

}  // namespace platform

/*
 * Applies a power-of-two zoom step to a texture's size and to the percentage shown for it.
 */
#include "viewer/rules/zoom.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "viewer/rules/int16.h"

namespace viewer {
namespace {

int16_t ZoomedLength(int32_t length, int zoomStep) {
    // A length of 3 at step -4 is 0.1875, which the lower bound keeps at 1 px.
    return std::max<int16_t>(1, ToInt16(std::ldexp(static_cast<double>(length), zoomStep)));
}

}  // namespace

TileSize ZoomedTileSize(int32_t width, int32_t height, int zoomStep) {
    return {ZoomedLength(width, zoomStep), ZoomedLength(height, zoomStep)};
}

QString ZoomText(int zoomStep) {
    QLocale locale;
    // Keeps 1600 free of a group separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(std::ldexp(100.0, zoomStep), 'g', 6) + QStringLiteral(" %");
}

}  // namespace viewer

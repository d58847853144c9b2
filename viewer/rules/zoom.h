#pragma once

#include <QString>
#include <cstdint>

namespace viewer {

// The zoom is a power of two, 2^step: 1/16 … 16.
inline constexpr int kSmallestZoomStep = -4;
inline constexpr int kLargestZoomStep = 4;

struct TileSize {
    int16_t width = 0;
    int16_t height = 0;
};

// The tile of a width × height texture at zoom 2^step: each side rounded as
// the 16-bit rules round (platform::Failure when it overflows), and at least
// 1 px, so the smallest texture still shows.
TileSize ZoomedTileSize(int32_t width, int32_t height, int zoomStep);

// The zoom as a percentage: "25 %", "6.25 %", "1600 %".
QString ZoomText(int zoomStep);

}  // namespace viewer

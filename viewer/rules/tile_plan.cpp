#include "viewer/rules/tile_plan.h"

#include <cmath>

#include "viewer/rules/int16.h"

namespace viewer {
namespace {

// The drawing loop steps single-precision counters by the tile size and
// rounds each to an integer for the copy. Tile sizes are integers and every
// counter stays far below 2^24, so the counters are exact multiples and a row
// count can be had by division instead of by stepping (a 2 × 1 tile would
// otherwise cost millions of steps per plan).
int32_t RoundToInt32(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

// How many of 0, step, 2·step, ... are at most limit.
int32_t StepsUpTo(float limit, int16_t step) {
    if (limit < 0) return 0;
    return static_cast<int32_t>(std::floor(static_cast<double>(limit) / step)) + 1;
}

}  // namespace

void TilePlan::forEachOrigin(const std::function<void(int32_t x, int32_t y)>& visit) const {
    for (const TileColumn& column : columns) {
        float y = 0;
        for (int32_t row = 0; row < column.rows; ++row, y += tileHeight)
            visit(column.x, RoundToInt32(y));
    }
}

TilePlan MakeTilePlan(int16_t tileWidth, int16_t tileHeight, float clientWidth,
                      const std::function<float()>& clientHeight) {
    TilePlan plan{tileWidth, tileHeight, {}};
    if (tileWidth < 2) return plan;
    const float columnLimit = clientWidth + tileWidth;
    for (float x = 0; x <= columnLimit; x += tileWidth) {
        const float rowLimit = clientHeight() + tileHeight;
        plan.columns.push_back(
            {RoundToInt32(x), tileHeight >= 1 ? StepsUpTo(rowLimit, tileHeight) : 0});
    }
    return plan;
}

FrameSize MakeFrameSize(int16_t tileWidth, int16_t tileHeight) {
    return {CheckedInt16(tileWidth + 5), CheckedInt16(tileHeight + 5)};
}

}  // namespace viewer

#include "viewer/rules/tile_plan.h"

#include <cmath>

#include "viewer/rules/int16.h"

namespace viewer {
namespace {

// The drawing loop steps single-precision counters by the tile size and
// rounds each to an integer for the copy. Tile sizes are integers and every
// counter stays far below 2^24, so the counters are exact multiples: origins
// are i·w and j·h, and the counts can be had by division instead of by
// stepping (a 2 × 1 tile would otherwise cost millions of steps per plan).

// How many of 0, step, 2·step, ... are at most limit.
int32_t StepsUpTo(float limit, int16_t step) {
    if (limit < 0) return 0;
    return static_cast<int32_t>(std::floor(static_cast<double>(limit) / step)) + 1;
}

}  // namespace

TilePlan MakeTilePlan(int16_t tileWidth, int16_t tileHeight, float clientWidth,
                      float clientHeight) {
    TilePlan plan{tileWidth, tileHeight, 0, 0};
    if (tileWidth < 2) return plan;
    plan.columns = StepsUpTo(clientWidth + tileWidth, tileWidth);
    plan.rows = tileHeight >= 1 ? StepsUpTo(clientHeight + tileHeight, tileHeight) : 0;
    return plan;
}

FrameSize MakeFrameSize(int16_t tileWidth, int16_t tileHeight, double devicePixelRatio) {
    constexpr int16_t kBorder = 5;
    CheckedInt16(tileWidth + kBorder);
    CheckedInt16(tileHeight + kBorder);
    return {static_cast<float>(tileWidth / devicePixelRatio + kBorder),
            static_cast<float>(tileHeight / devicePixelRatio + kBorder)};
}

}  // namespace viewer

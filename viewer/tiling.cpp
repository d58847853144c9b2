#include "viewer/tiling.h"

#include <algorithm>

#include "platform/forms/bitblt.h"

namespace viewer {
namespace {

// The plans the window draws are regular grids: column i at i·w, every column
// the same rows. Those go to the grid copy, which doubles rows and bands
// instead of copying millions of tiny tiles.
bool IsRegularGrid(const TilePlan& plan) {
    for (size_t i = 0; i < plan.columns.size(); ++i)
        if (plan.columns[i].x != static_cast<int32_t>(i) * plan.tileWidth ||
            plan.columns[i].rows != plan.columns.front().rows)
            return false;
    return true;
}

}  // namespace

void DrawTilePlan(QImage& destination, const QImage& tile, const TilePlan& plan) {
    if (plan.empty()) return;
    if (!IsRegularGrid(plan)) {
        DrawTilePlanPerTile(destination, tile, plan);
        return;
    }
    platform::BlitTileGrid(destination, tile, plan.tileWidth, plan.tileHeight,
                           static_cast<int>(plan.columns.size()), plan.columns.front().rows);
}

void DrawTilePlanPerTile(QImage& destination, const QImage& tile, const TilePlan& plan) {
    plan.forEachOrigin([&](int32_t x, int32_t y) {
        platform::BitBlt(destination, x, y, plan.tileWidth, plan.tileHeight, tile, 0, 0,
                         platform::SRCCOPY);
    });
}

}  // namespace viewer

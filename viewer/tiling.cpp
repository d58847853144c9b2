/*
 * Passes a non-empty plan to the surface as one drawTiles call; an empty plan draws nothing.
 */
#include "viewer/tiling.h"

#include <utility>

namespace viewer {

void DrawTilePlan(platform::Surface& surface, QImage tile, const TilePlan& plan) {
    if (plan.empty()) return;
    surface.drawTiles(std::move(tile), plan.tileWidth, plan.tileHeight, plan.columns, plan.rows);
}

}  // namespace viewer

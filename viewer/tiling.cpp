#include "viewer/tiling.h"

#include "platform/forms/bitblt.h"

namespace viewer {

void DrawTilePlan(QImage& destination, const QImage& tile, const TilePlan& plan) {
    if (plan.empty()) return;
    platform::BlitTileGrid(destination, tile, plan.tileWidth, plan.tileHeight, plan.columns,
                           plan.rows);
}

}  // namespace viewer

#pragma once

#include <QImage>

#include "platform/forms/surface.h"
#include "viewer/rules/tile_plan.h"

namespace viewer {

// Copies the plan's tile (the top-left TileWidth × TileHeight of `tile`) to
// every origin of the plan on `surface`, exactly as one plain source copy per
// origin would, without one copy per tile.
void DrawTilePlan(platform::Surface& surface, QImage tile, const TilePlan& plan);

}  // namespace viewer

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace viewer {

// One column of the tile plan: tiles at (x, 0), (x, h), (x, 2h), ...
struct TileColumn {
    int32_t x = 0;
    int32_t rows = 0;
};

// Destination origins of the tile copies that cover the client area with
// copies of a w × h texture, including one spare column and row beyond the
// right and bottom edges. Drawing order: column by column from the left,
// each column from the top.
struct TilePlan {
    int16_t tileWidth = 0;
    int16_t tileHeight = 0;
    std::vector<TileColumn> columns;

    bool empty() const { return columns.empty(); }
    // Every origin in drawing order.
    void forEachOrigin(const std::function<void(int32_t x, int32_t y)>& visit) const;
};

// A tile narrower than 2 px has no plan. The client width is read once; the
// client height once per column, as the drawing loop reads it. A tile height
// below 1 (which no loaded picture has) gives columns without rows.
TilePlan MakeTilePlan(int16_t tileWidth, int16_t tileHeight, float clientWidth,
                      const std::function<float()>& clientHeight);

// Size of the frame drawn around the preview: 5 px more each way, in 16-bit
// arithmetic (platform::Failure on overflow).
struct FrameSize {
    int16_t width = 0;
    int16_t height = 0;
};
FrameSize MakeFrameSize(int16_t tileWidth, int16_t tileHeight);

}  // namespace viewer

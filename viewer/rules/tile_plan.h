#pragma once

#include <cstdint>

namespace viewer {

// The tile copies that cover the client area with copies of a w × h texture,
// including one spare column and row beyond the right and bottom edges: a
// tile at (i·w, j·h) for every i < columns and j < rows, drawn column by
// column from the left, each column from the top.
struct TilePlan {
    int16_t tileWidth = 0;
    int16_t tileHeight = 0;
    int32_t columns = 0;
    int32_t rows = 0;

    bool empty() const { return columns == 0; }
};

// A tile narrower than 2 px has no plan. A tile height below 1 (which no
// loaded picture has) gives columns without rows.
TilePlan MakeTilePlan(int16_t tileWidth, int16_t tileHeight, float clientWidth, float clientHeight);

// Size of the frame drawn around the preview, in the window's units: 5 more
// each way than the preview, a tileWidth × tileHeight tile of device pixels
// shown at `devicePixelRatio` of them to a unit. The tile and its frame in
// pixels keep to 16-bit arithmetic (platform::Failure on overflow).
struct FrameSize {
    float width = 0;
    float height = 0;
};
FrameSize MakeFrameSize(int16_t tileWidth, int16_t tileHeight, double devicePixelRatio = 1);

}  // namespace viewer

#pragma once

namespace viewer {

// A texel of the texture: column and row.
struct TexelPosition {
    int x = 0;
    int y = 0;
    bool operator==(const TexelPosition&) const = default;
};

// The texel of a textureWidth × textureHeight texture shown at (x, y) of a
// tiling of tileWidth × tileHeight copies that starts at (0, 0), each copy
// rolled by half the tile (⌊W/2⌋, ⌊H/2⌋) when `rolledByHalf`: the texel
// under the centre of that tile pixel, as the zoomed view samples it. Points
// left of or above the origin wrap as the tiles would. Sizes are at least 1.
TexelPosition TexelUnder(int x, int y, int tileWidth, int tileHeight, int textureWidth,
                         int textureHeight, bool rolledByHalf);

}  // namespace viewer

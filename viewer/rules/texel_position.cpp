#include "viewer/rules/texel_position.h"

#include <cstdint>

namespace viewer {
namespace {

// One axis: the position within its copy, unrolled, then scaled from tile
// pixels to texels.
int TexelOnAxis(int position, int tileLength, int textureLength, bool rolledByHalf) {
    const int64_t m = tileLength;
    const int64_t roll = rolledByHalf ? m / 2 : 0;
    const int64_t inTile = ((position % m) + m) % m;
    const int64_t unrolled = (inTile - roll + m) % m;
    return static_cast<int>((2 * unrolled + 1) * textureLength / (2 * m));
}

}  // namespace

TexelPosition TexelUnder(int x, int y, int tileWidth, int tileHeight, int textureWidth,
                         int textureHeight, bool rolledByHalf) {
    return {TexelOnAxis(x, tileWidth, textureWidth, rolledByHalf),
            TexelOnAxis(y, tileHeight, textureHeight, rolledByHalf)};
}

}  // namespace viewer

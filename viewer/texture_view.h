#pragma once

#include <QImage>
#include <QSize>

namespace viewer {

// One copy of `texture` (opaque, 32 bits per pixel) as the window shows it:
// resampled to `tile` pixels and, when `rolledByHalf`, rolled by half the
// tile (⌊W/2⌋, ⌊H/2⌋), so the texture's own corners meet in its middle.
// Shrinking averages the areas each new pixel covers of the periodic texture,
// so a seamless texture stays seamless at any size; enlarging repeats pixels.
// Only the top-left `visible` part of the tile (at most the tile) is made:
// the rest of a tile larger than the window is never on screen. Throws
// std::bad_alloc when memory runs out.
QImage MakeTextureView(const QImage& texture, QSize tile, bool rolledByHalf, QSize visible);

}  // namespace viewer

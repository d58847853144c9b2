#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <optional>

namespace viewer {

// One copy of `texture` as the window shows it, opaque (RGB32): resampled to
// `tile` pixels and, when `rolledByHalf`, rolled by half the tile (⌊W/2⌋,
// ⌊H/2⌋), so the texture's own corners meet in its middle. Shrinking averages
// the areas each new pixel covers of the periodic texture, so a seamless
// texture stays seamless at any size; enlarging repeats pixels. Only the
// top-left `visible` part of the tile (at most the tile) is made: the rest
// of a tile larger than the window is never on screen. A texture that is not
// RGB32 is read as platform::picture::OpaqueRows makes it opaque, over
// `background` where one is given, a few rows at a time: the view is the
// only image made. Throws std::bad_alloc when memory runs out.
QImage MakeTextureView(const QImage& texture, QSize tile, bool rolledByHalf, QSize visible,
                       std::optional<QColor> background = std::nullopt);

}  // namespace viewer

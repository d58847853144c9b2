#pragma once

#include <QImage>

namespace viewer {

// What the Channels menu shows of a texture's image.
enum class Channel { kColour, kRed, kGreen, kBlue, kAlpha };

// `image` (RGB32, or ARGB32 with straight alpha) as `channel` shows it: the
// colour itself (the image, shared), or one stored channel as opaque grey
// (v, v, v); an opaque image's alpha is 255. With `overCheckerboard`, the
// colour of an image with alpha is laid over a checkerboard of two greys in
// the texture's own pixels, so that copies of it tile. Throws std::bad_alloc
// when memory runs out.
QImage MakeChannelView(const QImage& image, Channel channel, bool overCheckerboard);

// The checkerboard's squares, in texels, and its greys.
inline constexpr int kCheckerSquare = 8;
inline constexpr QRgb kCheckerLight = 0xFFCCCCCC;
inline constexpr QRgb kCheckerDark = 0xFF888888;

}  // namespace viewer

#pragma once

#include <QImage>

namespace viewer {

// What the Channels menu shows of a texture's image.
enum class Channel { kColour, kRed, kGreen, kBlue, kAlpha };

// `image` (RGB32, or ARGB32 with straight alpha, or their 16-bit twins, or
// their float twins of linear light) as `channel` shows it: the colour itself
// (an 8-bit image, shared), or one channel as the colour shows it, as opaque
// grey (v, v, v); an opaque image's alpha is 255. Linear light is first brightened by
// `exposureStops` and shown through the view transform, the greys of its colour channels too. With
// `overCheckerboard`, the colour of an image with alpha is laid over a checkerboard of two greys in
// the texture's own pixels, so that copies of it tile. Throws std::bad_alloc when memory runs out.
QImage MakeChannelView(const QImage& image, Channel channel, bool overCheckerboard,
                       int exposureStops);

// The checkerboard's squares, in texels, and its greys.
inline constexpr int kCheckerSquare = 8;
inline constexpr QRgb kCheckerLight = 0xFFCCCCCC;
inline constexpr QRgb kCheckerDark = 0xFF888888;

}  // namespace viewer

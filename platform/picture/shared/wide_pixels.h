#pragma once

#include <QImage>

namespace platform::picture {

// Pictures that hold linear light (OpenEXR, Radiance, half and float
// textures) keep it: their images are floats, four a pixel, straight alpha,
// Format_RGBX32FPx4 when opaque and Format_RGBA32FPx4 with alpha. They are
// shown through the view transform, after an exposure of a whole number of
// stops that doubles the light at each.
bool HoldsLinearLight(const QImage& image);

// Pictures of 16-bit integer channels (16-bit PNG and TIFF, 16-bit
// normalized textures) keep their values: Format_RGBX64 when opaque and
// Format_RGBA64 with straight alpha. They are shown as their nearest bytes.
bool HoldsSixteenBits(const QImage& image);

// Bytes a pixel of an image of `format`, as pictures travel: 4, 8 for
// 16-bit channels, or 16 for the float formats.
int TravellingPixelBytes(QImage::Format format);

// `image` as the window shows it at `exposureStops`: a float image through
// the view transform, a 16-bit one at its nearest bytes (the exposure does
// not apply), to Format_RGB32 or Format_ARGB32 (straight alpha, kept as
// stored); any other image is returned itself. Throws std::bad_alloc when
// memory runs out.
QImage ShownPixels(const QImage& image, int exposureStops);

}  // namespace platform::picture

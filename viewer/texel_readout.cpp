/*
 * Reads one pixel straight from the scan line of the chosen image, by one of three layouts: float,
 * 16-bit or 8-bit channels. Values are not scaled to a common range: full red is 65535 from a
 * 16-bit image and 255 from an 8-bit one.
 */
#include "viewer/texel_readout.h"

#include <QImage>
#include <QRgba64>

#include "platform/picture/shared/wide_pixels.h"

namespace viewer {

TexelValues ReadTexel(const platform::picture::DecodedTexture& texture, int level, int layer,
                      TexelPosition texel) {
    const QImage& image = texture.image(level, layer);
    TexelValues values;
    values.x = texel.x;
    values.y = texel.y;
    values.hasAlpha = image.hasAlphaChannel();
    values.isFloat = platform::picture::HoldsLinearLight(image);
    // Straight alpha: the colour as stored, also under alpha 0.
    if (values.isFloat) {
        // Four floats make a pixel, so texel.x = 3 starts at float 12 of the row.
        const float* stored =
            reinterpret_cast<const float*>(image.constScanLine(texel.y)) + 4 * texel.x;
        values.rgba = {stored[0], stored[1], stored[2], stored[3]};
        return values;
    }
    if (platform::picture::HoldsSixteenBits(image)) {
        const QRgba64 stored =
            reinterpret_cast<const QRgba64*>(image.constScanLine(texel.y))[texel.x];
        values.rgba = {double(stored.red()), double(stored.green()), double(stored.blue()),
                       double(stored.alpha())};
        return values;
    }
    // Whatever the two tests above let through is read as 32-bit pixels.
    const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(texel.y))[texel.x];
    values.rgba = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel)),
                   double(qAlpha(pixel))};
    return values;
}

}  // namespace viewer

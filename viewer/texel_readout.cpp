#include "viewer/texel_readout.h"

#include <QImage>

namespace viewer {

TexelValues ReadTexel(const platform::picture::DecodedTexture& texture, int level, int layer,
                      TexelPosition texel) {
    const QImage& image = texture.image(level, layer);
    // Straight alpha: the colour as stored, also under alpha 0.
    const QRgb pixel = reinterpret_cast<const QRgb*>(image.constScanLine(texel.y))[texel.x];
    TexelValues values;
    values.x = texel.x;
    values.y = texel.y;
    values.rgba = {double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel)),
                   double(qAlpha(pixel))};
    values.hasAlpha = image.hasAlphaChannel();
    return values;
}

}  // namespace viewer

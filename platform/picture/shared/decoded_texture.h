#pragma once

#include <QImage>
#include <QSize>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::picture {

// What tells the layers of a texture apart.
enum class LayerKind : std::uint8_t { kNone, kCubeFace, kArrayLayer };

// A decoded picture as the file holds it: every mip level of every layer
// (cube face, array layer), each an image with straight (not premultiplied)
// alpha and the colour kept under alpha 0: Format_RGB32 where the file has
// no alpha, Format_ARGB32 where it has, their 16-bit twins for 16-bit
// channels and their float twins for pictures of linear light (see
// wide_pixels.h). The images are stored layer by
// layer, each layer's levels from the top down; the first is the classic
// picture.
struct DecodedTexture {
    std::vector<QImage> images;
    int levels = 1;
    int layers = 1;
    LayerKind layerKind = LayerKind::kNone;
    // The file has more levels than the pixel limit let through: only the
    // top level of each layer is here.
    bool levelsCut = false;
    // What the file stores, in a few words: "BC7 sRGB", "RGBA 16-bit",
    // "TGA RLE"; empty where the decoder doesn't say.
    std::string format;

    bool isNull() const { return images.empty(); }
    const QImage& image(int level, int layer) const {
        return images[static_cast<std::size_t>(layer * levels + level)];
    }
    // Bytes of pixels over every image.
    std::uint64_t pixelBytes() const;
};

// One picture of a single image.
DecodedTexture SingleImage(QImage image);

// What a header says of the texture its codec will decode, before anything
// is: the size of the first image, the pixels of every image kept, and the
// bytes of each pixel (8 for 16-bit channels, 16 for linear light kept as
// floats).
struct DeclaredPicture {
    QSize size;
    std::uint64_t pixels = 0;
    int pixelBytes = 4;
};

// The picture of one width × height image.
DeclaredPicture SingleImageDeclared(QSize size);

// How much of a texture of `layers` layers, each of `levels` mip levels
// halving from width × height, is kept: every image when they fit the pixel
// limit and the count of images together; else the top level of each layer,
// the levels said to be cut; else the first image alone.
struct KeptImages {
    int levels;
    int layers;
    bool levelsCut;

    std::uint64_t pixels(int width, int height) const;
};
KeptImages KeepWithinLimits(int width, int height, int levels, int layers);

// A mip level's side: halved once a level, never below 1.
inline int LevelSide(int top, int level) { return std::max(1, top >> level); }

// The first image as the classic picture holds it, shown as the window
// shows it at exposure 0: RGB32 when opaque, else ARGB32_Premultiplied. Null for a texture of no
// images.
QImage PremultipliedTopImage(const DecodedTexture& texture);

}  // namespace platform::picture

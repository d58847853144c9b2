#pragma once

#include <QImage>
#include <string>

#include "platform/picture/codecs/block_formats.h"
#include "platform/picture/codecs/texel_images.h"

// How the status bar names the way a file stores its texels, in a few words
// of ASCII: "BC7 sRGB", "RGBA 16-bit", "RGBA half float", "RGB 5:6:5".
namespace platform::picture {

std::string BlockFormatName(BlockFormat format);
// The channels the masks hold, in the order red, green, blue, alpha (L for
// luminance), and their bits: one number when they are alike.
std::string MaskedLayoutName(const MaskedLayout& layout);
std::string WideLayoutName(const WideLayout& layout);
// A decoded 8-bit picture's channels: "RGBA 8-bit" or "RGB 8-bit".
std::string EightBitName(const QImage& image);
// `container` and what its texels are: "TGA RLE, RGBA 8-bit".
std::string ContainerAndTexels(const std::string& container, const std::string& texels);

}  // namespace platform::picture

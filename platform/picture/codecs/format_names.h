#pragma once

#include <QImage>
#include <string>

#include "platform/picture/codecs/block_formats.h"
#include "platform/picture/codecs/texel_images.h"

// How the status bar names the way a file stores its texels, in a few words
// of ASCII: "BC7 sRGB", "RGBA 16-bit", "RGBA half float", "RGB 5:6:5"; L is
// a grey channel.
namespace platform::picture {

std::string BlockFormatName(BlockFormat format);
// The channels the masks hold, in the order red, green, blue, alpha (L for
// luminance), and their bits: one number when they are alike.
std::string MaskedLayoutName(const MaskedLayout& layout);
std::string WideLayoutName(const WideLayout& layout);
// The channels and depth of a picture as its reader gave it: "RGBA 8-bit",
// "RGB 16-bit", "L 8-bit", "RGBA float".
std::string ImageTexelsName(const QImage& image);
// `texels`, and that their colour is sRGB-encoded where it is: "BC7 sRGB".
std::string WithSrgb(const std::string& texels, bool srgb);
// `container` and what its texels are: "TGA RLE, RGBA 8-bit".
std::string ContainerAndTexels(const std::string& container, const std::string& texels);

}  // namespace platform::picture

#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>

namespace platform::picture {

// Photoshop documents (PSD and the large-document PSB): the merged image the
// file stores beside its layers, raw or run-length, 8 or 16 bits per channel,
// in RGB, grayscale (and duotone), CMYK and indexed colour. A document saved
// without a merged image fails.

bool IsPsd(std::string_view bytes);  // "8BPS", version 1 or 2

// The document's size, which the merged image has; throw DecodeError.
QSize PsdPictureSize(std::string_view bytes);

// The channels and depth of the merged image: "RGB 16-bit", "CMYKA 8-bit",
// "L 8-bit" (grey and duotone), "indexed 8-bit"; throw DecodeError.
std::string PsdTexelsName(std::string_view bytes);

// Decode to Format_RGB32, or Format_ARGB32 (straight alpha) when the merged
// image has transparency; throw DecodeError.
QImage DecodePsd(std::string_view bytes);

}  // namespace platform::picture

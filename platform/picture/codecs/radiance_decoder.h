#pragma once

#include <QImage>
#include <QSize>
#include <string>
#include <string_view>

namespace platform::picture {

// Radiance RGBE pictures (.hdr, .pic): flat and run-length scanlines, in any
// of the orientations the resolution line can give, shown through the view
// transform.

bool IsRadiance(std::string_view bytes);  // "#?RADIANCE" or "#?RGBE"

// The size the resolution line gives; throw DecodeError.
QSize RadiancePictureSize(std::string_view bytes);

// "RGBE", or "XYZE" for a picture of CIE XYZ; throw DecodeError.
std::string RadianceTexelsName(std::string_view bytes);

// Decode to Format_RGBX32FPx4, the linear light as stored; throw DecodeError.
QImage DecodeRadiance(std::string_view bytes);

}  // namespace platform::picture

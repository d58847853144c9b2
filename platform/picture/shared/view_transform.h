#pragma once

#include <QRgb>
#include <cstdint>

namespace platform::picture {

// High-dynamic-range pictures (Radiance, OpenEXR, BC6H textures) hold linear
// light. They are shown through one fixed view: exposure 0, no tone curve,
// each channel clipped to 0..1 and encoded with the sRGB transfer function,
// so a value of 1 is full white and what a texture artist authored as
// "display white" looks as it does in their paint program.
std::uint8_t LinearToSrgb(float linear);

// A stored 0..1 value (a normalized channel, the alpha of a float picture)
// as a byte; NaN, as any value below 0, to 0.
inline int UnitToByte(float value) {
    if (!(value > 0)) return 0;
    return value >= 1 ? 255 : int(value * 255.0f + 0.5f);
}

inline QRgb LinearToRgb32(float red, float green, float blue) {
    return qRgb(LinearToSrgb(red), LinearToSrgb(green), LinearToSrgb(blue));
}

}  // namespace platform::picture

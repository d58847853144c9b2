#pragma once

#include <bit>
#include <cstdint>

namespace platform::picture {

// An IEEE 754 half-precision value (as texture formats store them) widened to float.
inline float HalfToFloat(std::uint16_t half) {
    const std::uint32_t sign = std::uint32_t{half & 0x8000u} << 16;
    const std::uint32_t exponent = (half >> 10) & 0x1f;
    std::uint32_t mantissa = half & 0x3ffu;
    if (exponent == 0x1f) return std::bit_cast<float>(sign | 0x7f800000u | mantissa << 13);
    if (exponent != 0) return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
    if (mantissa == 0) return std::bit_cast<float>(sign);
    // Subnormal: shift the mantissa up to an implicit leading one.
    int shift = 0;
    while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        ++shift;
    }
    return std::bit_cast<float>(sign | std::uint32_t(113 - shift) << 23 |
                                (mantissa & 0x3ffu) << 13);
}

}  // namespace platform::picture

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::picture {

// The largest picture side shown. A 16384 × 16384 picture at 32 bits per pixel
// takes 1 GiB; anything larger fails before its pixels are allocated.
inline constexpr int kMaxSide = 16384;

// Files are read whole into memory; this keeps a huge file from exhausting it.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

inline bool FitsLimit(std::int64_t width, std::int64_t height) {
    return width <= kMaxSide && height <= kMaxSide;
}

// "too large: 20000 × 20000 pixels (Mosaivo shows up to 16384 × 16384)"
std::string TooLargeReason(std::int64_t width, std::int64_t height);

}  // namespace platform::picture

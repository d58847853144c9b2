#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::picture {

// The most pixels a picture may have, whatever its shape: 16384 × 16384, or a
// 40000 × 2 strip. At 32 bits per pixel that is 1 GiB; anything larger fails
// before its pixels are allocated.
inline constexpr std::int64_t kMaxPixels = std::int64_t{16384} * 16384;

// The most images (mip levels × layers) one picture keeps: 16 layers of a
// full mip chain is 240, large cube-map arrays a few hundred more.
inline constexpr std::int64_t kMostImages = 1024;

// Files are read whole into memory; this keeps a huge file from exhausting it.
// The largest picture stored plainly at 32 bits per pixel still fits, with
// room for its headers, palette and metadata.
inline constexpr std::size_t kMaxFileBytes = std::size_t{kMaxPixels} * 4 + (std::size_t{16} << 20);

inline bool FitsLimit(std::int64_t width, std::int64_t height) {
    return width >= 0 && height >= 0 && (width == 0 || height <= kMaxPixels / width);
}

// "too large: 20000 × 20000 pixels (Mosaivo shows up to 268,435,456 pixels, as 16384 × 16384)"
std::string TooLargeReason(std::int64_t width, std::int64_t height);

// "too large: Mosaivo reads picture files up to 1040 MiB"
std::string FileTooLargeReason();

}  // namespace platform::picture

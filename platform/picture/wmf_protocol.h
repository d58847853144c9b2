#pragma once

#include <cstdint>

// What the metafile renderer writes on its standard output: this header, as
// soon as it knows the picture's size and before it draws, then width × height pixels, row by row
// from the top, each a native 32-bit 0xAARRGGBB value with straight (not premultiplied) alpha. The
// renderer runs on the same machine, so native byte order is the shared one.
namespace platform::wmf_protocol {

inline constexpr std::uint32_t kMagic = 0x31524D57;  // "WMR1" read as little-endian bytes

struct Header {
    std::uint32_t magic;
    std::uint32_t width;
    std::uint32_t height;
};

}  // namespace platform::wmf_protocol

#pragma once

#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::picture {

// The information header of a device-independent bitmap (Windows 3 to 5 and
// both OS/2 forms), checked for sense: a header that contradicts itself or the
// bytes that follow it is damaged.
struct DibHeader {
    enum class Coding { kPlain, kRle8, kRle4 };

    std::uint32_t headerSize = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    Coding coding = Coding::kPlain;
    std::uint32_t imageBytes = 0;  // as declared; 0 when not given
    // Channel masks of 16- and 32-bit pixels; alpha is 0 when the pixels carry none.
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    std::vector<QRgb> palette;
};

// Parses the header that starts at dib[0]. pixelOffset, when known (a BMP
// file states it), bounds the palette; otherwise the palette is taken to sit
// right before the pixels. Returns the header and where the pixels start
// within dib. Throws DecodeError.
struct ParsedDib {
    DibHeader header;
    std::size_t pixelStart = 0;
};
ParsedDib ParseDibHeader(std::string_view dib, std::optional<std::size_t> pixelOffset);

// Whether the bytes start like a bitmap information header of a known size.
bool LooksLikeDibHeader(std::string_view bytes);

}  // namespace platform::picture

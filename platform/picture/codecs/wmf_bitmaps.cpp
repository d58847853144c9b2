#include "platform/picture/codecs/wmf_bitmaps.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

constexpr std::uint32_t kPlaceableMagic = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderBytes = 22;
constexpr std::size_t kRecordHeaderBytes = 6;  // size in words (4), function (2)
constexpr std::uint32_t kUncompressed = 0;     // BI_RGB
// Run-length codes may skip ahead with a few bytes; no run-length bitmap is
// taken to stand for more pixels than this many per byte of its codes.
constexpr std::uint64_t kMostRunLengthPixelsPerByte = 1 << 14;

// Where the bitmap starts in a record of `function`, counted from the
// record's start; none for records that carry no bitmap, or carry none in
// this record of `recordWords` words.
std::optional<std::size_t> BitmapOffset(std::uint16_t function, std::uint32_t recordWords) {
    // A blit record without a bitmap is its parameters alone: as many words
    // as the function's high byte says, and the record header's three.
    const bool parametersOnly = recordWords == static_cast<std::uint32_t>(function >> 8) + 3;
    switch (function) {
        case 0x0142:  // DIBCREATEPATTERNBRUSH: style, colour usage
            return kRecordHeaderBytes + 4;
        case 0x0940:  // DIBBITBLT: raster operation, source and destination
            if (parametersOnly) return std::nullopt;
            return kRecordHeaderBytes + 16;
        case 0x0B41:  // DIBSTRETCHBLT
            if (parametersOnly) return std::nullopt;
            return kRecordHeaderBytes + 20;
        case 0x0D33:  // SETDIBTODEV
            return kRecordHeaderBytes + 18;
        case 0x0F43:  // STRETCHDIB
            return kRecordHeaderBytes + 22;
        default:
            return std::nullopt;
    }
}

// The bitmap at the start of `bitmap` (header, colours, pixels) fits.
bool BitmapFits(std::string_view bitmap) {
    const LittleEndian fields(bitmap);
    if (fields.size() < 4) return false;
    const std::uint32_t headerBytes = fields.u32(0);
    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = kUncompressed;
    if (headerBytes == 12 && fields.size() >= 12) {  // the OS/2 core header
        width = fields.u16(4);
        height = fields.u16(6);
        bitCount = fields.u16(10);
    } else if (headerBytes >= 40 && fields.size() >= 20) {
        width = fields.i32(4);
        height = fields.i32(8);
        bitCount = fields.u16(14);
        compression = fields.u32(16);
    } else {
        return false;  // no bitmap header is of another size, or cut short
    }
    width = std::llabs(width);
    height = std::llabs(height);
    if (width == 0 || height == 0) return true;
    if (!FitsLimit(width, height)) return false;
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (compression != kUncompressed) return pixels <= kMostRunLengthPixelsPerByte * bitmap.size();
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    return rowBytes * static_cast<std::uint64_t>(height) <= bitmap.size();
}

// libwmf stretches a bitmap over a negative extent for minutes, where a
// mirrored copy was meant: the source and destination extents of the
// stretching records, which come first after the raster operation (and the
// colour usage), must not be negative.
bool ExtentsFit(std::string_view record, std::uint16_t function) {
    std::size_t first = 0;
    if (function == 0x0F43)  // STRETCHDIB: source height, width, y, x, destination height, width
        first = kRecordHeaderBytes + 6;
    else if (function == 0x0B41)  // DIBSTRETCHBLT
        first = kRecordHeaderBytes + 4;
    else
        return true;
    const LittleEndian fields(record);
    if (fields.size() < first + 12) return false;
    for (const std::size_t extent : {first, first + 2, first + 8, first + 10})
        if (static_cast<std::int16_t>(fields.u16(extent)) < 0) return false;
    return true;
}

}  // namespace

bool WmfBitmapsFit(std::string_view metafile) {
    const LittleEndian fields(metafile);
    std::size_t at = 0;
    if (fields.size() >= 4 && fields.u32(0) == kPlaceableMagic) at = kPlaceableHeaderBytes;
    // The standard header gives its own length in words.
    if (fields.size() < at + 4) return true;
    at += std::size_t{fields.u16(at + 2)} * 2;
    while (at + kRecordHeaderBytes <= fields.size()) {
        const std::uint32_t words = fields.u32(at);
        const std::uint16_t function = fields.u16(at + 4);
        // Every record to the end of the bytes: libwmf plays on past an end
        // record that claims more than its own three words.
        if (words < 3) break;
        // A record claiming more than is left holds what is left.
        const std::size_t recordBytes =
            std::min<std::size_t>(std::size_t{words} * 2, fields.size() - at);
        const std::optional<std::size_t> offset = BitmapOffset(function, words);
        if (offset && *offset < recordBytes &&
            !BitmapFits(metafile.substr(at + *offset, recordBytes - *offset)))
            return false;
        if (offset && !ExtentsFit(metafile.substr(at, recordBytes), function)) return false;
        at += recordBytes;
    }
    return true;
}

}  // namespace platform::picture

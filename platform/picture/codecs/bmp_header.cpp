#include "platform/picture/codecs/bmp_header.h"

#include <algorithm>
#include <bit>
#include <string>
#include <utility>

#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

constexpr std::uint32_t kCoreHeader = 12;      // OS/2 1.x, Windows 2
constexpr std::uint32_t kOs2ShortHeader = 16;  // OS/2 2.x, fields after bpp left out
constexpr std::uint32_t kInfoHeader = 40;      // Windows 3
constexpr std::uint32_t kOs2Header = 64;       // OS/2 2.x
constexpr std::uint32_t kKnownHeaders[] = {12, 16, 40, 52, 56, 64, 108, 124};

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

// Pixels per metre beyond this (about 100 000 dpi) mean the header is garbage.
constexpr std::uint32_t kMaxDensity = 4'000'000;

bool IsKnownHeaderSize(std::uint32_t size) {
    for (std::uint32_t known : kKnownHeaders)
        if (size == known) return true;
    return false;
}

bool IsOs2(std::uint32_t headerSize) {
    return headerSize == kOs2ShortHeader || headerSize == kOs2Header;
}

bool IsContiguous(std::uint32_t mask) {
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

void CheckMasks(const DibHeader& h) {
    const std::uint32_t masks[] = {h.redMask, h.greenMask, h.blueMask, h.alphaMask};
    const std::uint64_t pixelBits = (std::uint64_t{1} << h.bitCount) - 1;
    std::uint32_t seen = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t mask = masks[i];
        if (mask == 0) {
            if (i < 3) ThrowDamaged("a colour channel has no bits");
            continue;
        }
        if (!IsContiguous(mask) || (mask & seen) != 0 || mask > pixelBits)
            ThrowDamaged("unusable colour bit masks");
        seen |= mask;
    }
}

void ReadMasks(const LittleEndian& in, std::uint32_t compression, DibHeader& h) {
    if (compression == kRgb) {
        // Without masks, 16-bit pixels are 5-5-5 and 32-bit ones x-8-8-8.
        if (h.bitCount == 16) h.redMask = 0x7C00, h.greenMask = 0x03E0, h.blueMask = 0x001F;
        if (h.bitCount == 32) h.redMask = 0xFF0000, h.greenMask = 0xFF00, h.blueMask = 0xFF;
        return;
    }
    // A Windows 3 header is followed by the masks; later headers hold them.
    h.redMask = in.u32(40);
    h.greenMask = in.u32(44);
    h.blueMask = in.u32(48);
    const bool alphaStored = compression == kAlphaBitFields || h.headerSize >= 56;
    h.alphaMask = alphaStored ? in.u32(52) : 0;
    CheckMasks(h);
}

std::size_t MaskBytes(const DibHeader& h, std::uint32_t compression) {
    if (h.headerSize != kInfoHeader) return 0;
    if (compression == kBitFields) return 12;
    if (compression == kAlphaBitFields) return 16;
    return 0;
}

bool IsSupportedBitCount(int bitCount) {
    switch (bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

DibHeader::Coding CodingOf(std::uint32_t compression, int bitCount, bool os2) {
    if (os2 && compression > kRle4)
        throw DecodeError("uses an OS/2 compression that Mosaivo does not read");
    if (compression == kJpeg || compression == kPng)
        throw DecodeError("holds embedded JPEG or PNG data, which Mosaivo does not read");
    if (bitCount == 64) throw DecodeError("uses 64-bit pixels, which Mosaivo does not read");
    if (!IsSupportedBitCount(bitCount)) ThrowDamaged(std::to_string(bitCount) + " bits per pixel");
    switch (compression) {
        case kRgb:
            return DibHeader::Coding::kPlain;
        case kRle8:
            if (bitCount != 8) ThrowDamaged("RLE8 with " + std::to_string(bitCount) + " bits");
            return DibHeader::Coding::kRle8;
        case kRle4:
            if (bitCount != 4) ThrowDamaged("RLE4 with " + std::to_string(bitCount) + " bits");
            return DibHeader::Coding::kRle4;
        case kBitFields:
        case kAlphaBitFields:
            if (bitCount != 16 && bitCount != 32) ThrowDamaged("bit masks on palette pixels");
            return DibHeader::Coding::kPlain;
        default:
            ThrowDamaged("unknown compression " + std::to_string(compression));
    }
}

void ReadPalette(const LittleEndian& in, std::size_t start, std::size_t count,
                 std::size_t entryBytes, DibHeader& h) {
    h.palette.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = start + i * entryBytes;
        h.palette.push_back(qRgb(in.u8(at + 2), in.u8(at + 1), in.u8(at)));
    }
}

}  // namespace

bool LooksLikeDibHeader(std::string_view bytes) {
    const LittleEndian in(bytes);
    if (in.size() < 16) return false;
    const std::uint32_t size = in.u32(0);
    if (!IsKnownHeaderSize(size) || in.size() < size) return false;
    return in.u16(size == kCoreHeader ? 8 : 12) == 1;  // one colour plane
}

ParsedDib ParseDibHeader(std::string_view dib, std::optional<std::size_t> pixelOffset) {
    const LittleEndian in(dib);
    DibHeader h;
    h.headerSize = in.u32(0);
    if (!IsKnownHeaderSize(h.headerSize))
        ThrowDamaged("unknown header size " + std::to_string(h.headerSize));
    in.u8(h.headerSize - 1);  // the whole header is there

    const bool core = h.headerSize == kCoreHeader;
    std::int64_t width = 0, height = 0;
    int planes = 0;
    std::uint32_t compression = kRgb, colorsUsed = 0;
    if (core) {
        width = in.u16(4);
        height = in.u16(6);
        planes = in.u16(8);
        h.bitCount = in.u16(10);
    } else {
        width = in.i32(4);
        height = in.i32(8);
        planes = in.u16(12);
        h.bitCount = in.u16(14);
        // The short OS/2 header ends here; the fields it leaves out are zero.
        if (h.headerSize > kOs2ShortHeader) {
            compression = in.u32(16);
            h.imageBytes = in.u32(20);
            if (in.u32(24) > kMaxDensity || in.u32(28) > kMaxDensity)
                ThrowDamaged("absurd resolution");
            colorsUsed = in.u32(32);
        }
    }
    if (planes != 1) ThrowDamaged(std::to_string(planes) + " colour planes");
    if (width <= 0) ThrowDamaged("width " + std::to_string(width));
    if (height == 0) ThrowDamaged("height 0");
    h.topDown = height < 0;
    if (h.topDown) height = -height;
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    h.coding = CodingOf(compression, h.bitCount, IsOs2(h.headerSize));
    if (h.coding != DibHeader::Coding::kPlain && h.topDown) ThrowDamaged("top-down RLE");
    if (h.bitCount > 8) ReadMasks(in, compression, h);

    // The palette follows the header (and a Windows 3 header's masks).
    const std::size_t paletteStart = h.headerSize + MaskBytes(h, compression);
    const std::size_t entryBytes = core ? 3 : 4;
    std::size_t entries = colorsUsed;
    if (h.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.bitCount;
        if (entries > full) ThrowDamaged(std::to_string(colorsUsed) + " palette entries");
        if (entries == 0) entries = full;
        // Old headers give no count: the palette fills the room before the pixels.
        if (core && pixelOffset && *pixelOffset > paletteStart)
            entries = std::min(entries, (*pixelOffset - paletteStart) / entryBytes);
        ReadPalette(in, paletteStart, entries, entryBytes, h);
    } else if (entries > in.size()) {
        ThrowDamaged(std::to_string(colorsUsed) + " palette entries");
    }

    const std::size_t pixelStart = pixelOffset.value_or(paletteStart + entries * entryBytes);
    if (pixelStart < h.headerSize) ThrowDamaged("pixels inside the header");
    if (pixelStart > in.size()) ThrowDamaged("pixels beyond the end of the file");
    if (h.imageBytes > in.size() - pixelStart) ThrowDamaged("more pixel data declared than held");
    return {std::move(h), pixelStart};
}

}  // namespace platform::picture

#include "platform/picture/codecs/bmp_decoder.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/row_runs.h"
#include "platform/picture/codecs/bmp_header.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"

namespace platform::picture {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;

// Scales a masked channel of any width to 0..255.
class Channel {
  public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          max_(mask == 0 ? 0 : mask >> shift_) {}
    int operator()(std::uint32_t pixel) const {
        if (max_ == 0) return 255;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        return static_cast<int>((value * 255 + max_ / 2) / max_);
    }

  private:
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
};

std::size_t RowBytes(const DibHeader& h) {
    return (std::size_t(h.width) * std::size_t(h.bitCount) + 31) / 32 * 4;
}

QRgb PaletteColour(const DibHeader& h, unsigned index) {
    if (index >= h.palette.size()) ThrowDamaged("colour index beyond the palette");
    return h.palette[index];
}

// Only bitmaps with an alpha mask have transparency; the rest come out as
// opaque RGB32, which the preview and the window show without converting.
QImage NewImage(const DibHeader& h) {
    QImage image = NewLargeImage(
        h.width, h.height,
        h.alphaMask != 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    return image;
}

// Rows are stored bottom-up unless the header says otherwise.
QRgb* DestinationRow(QImage& image, const DibHeader& h, int storedRow) {
    const int y = h.topDown ? storedRow : h.height - 1 - storedRow;
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

// 24-bit rows are the common texture; a loop of their own, without the
// per-pixel choice of the general one, decodes them several times faster.
void DecodeRow24Plain(const std::uint8_t* in, QRgb* out, int width) {
    for (int x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
}

#if defined(__x86_64__)
// Four pixels a step: one byte shuffle spreads twelve bytes of blue, green
// and red into four 0xffRRGGBB words (little-endian: blue, green, red, alpha).
__attribute__((target("ssse3"))) void DecodeRow24Ssse3(const std::uint8_t* in, QRgb* out,
                                                       int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // A step reads sixteen bytes for its twelve: the last pixels of the row,
    // which may end the file, go the plain way.
    for (; x + 6 <= width; x += 4, in += 12) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(bgr, spread), opaque));
    }
    DecodeRow24Plain(in, out + x, width - x);
}
#endif

using RowDecoder = void (*)(const std::uint8_t* in, QRgb* out, int width);

RowDecoder Row24Decoder() {
#if defined(__x86_64__)
    static const RowDecoder chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") ? DecodeRow24Ssse3 : DecodeRow24Plain;
    }();
    return chosen;
#else
    return DecodeRow24Plain;
#endif
}

// A 4096 × 4096 texture decodes on the pool's threads, a run of rows at a
// time; a job of a few megabytes stays on the calling thread.
constexpr std::size_t kBytesPerRun = std::size_t{4} << 20;

void DecodePlain24(const DibHeader& h, const std::uint8_t* pixels, std::size_t rowBytes,
                   QImage& image) {
    // Row addresses come from one bits() here: scanLine() on the threads
    // would race on the image's detach bookkeeping.
    uchar* const bits = image.bits();
    const auto stride = static_cast<std::size_t>(image.bytesPerLine());
    const RowDecoder decodeRow = Row24Decoder();
    const auto decodeRows = [&](int begin, int end) {
        for (int row = begin; row < end; ++row) {
            const int y = h.topDown ? row : h.height - 1 - row;
            decodeRow(pixels + std::size_t(row) * rowBytes,
                      reinterpret_cast<QRgb*>(bits + std::size_t(y) * stride), h.width);
        }
    };
    ForEachRowRun(h.height, stride * std::size_t(h.height), kBytesPerRun, decodeRows);
}

QImage DecodePlain(const DibHeader& h, std::string_view pixels) {
    const std::size_t rowBytes = RowBytes(h);
    if (rowBytes * std::size_t(h.height) > pixels.size()) ThrowDamaged("cut short");
    QImage image = NewImage(h);
    if (h.bitCount == 24) {
        DecodePlain24(h, reinterpret_cast<const std::uint8_t*>(pixels.data()), rowBytes, image);
        return image;
    }
    const Channel red(h.redMask), green(h.greenMask), blue(h.blueMask), alpha(h.alphaMask);
    const bool hasAlpha = h.alphaMask != 0;
    for (int row = 0; row < h.height; ++row) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(pixels.data()) + row * rowBytes;
        QRgb* out = DestinationRow(image, h, row);
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
                case 1:
                case 2:
                case 4: {
                    const int bit = x * h.bitCount;
                    const unsigned index =
                        (in[bit / 8] >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
                    out[x] = PaletteColour(h, index);
                    break;
                }
                case 8:
                    out[x] = PaletteColour(h, in[x]);
                    break;
                default: {  // 16 or 32 bits with channel masks
                    const std::uint32_t pixel = h.bitCount == 16
                                                    ? std::uint32_t(in[2 * x] | in[2 * x + 1] << 8)
                                                    : std::uint32_t(in[4 * x]) |
                                                          in[4 * x + 1] << 8 | in[4 * x + 2] << 16 |
                                                          std::uint32_t(in[4 * x + 3]) << 24;
                    const QRgb colour =
                        qRgba(red(pixel), green(pixel), blue(pixel), hasAlpha ? alpha(pixel) : 255);
                    out[x] = hasAlpha ? qPremultiply(colour) : colour;
                }
            }
        }
    }
    return image;
}

// Expands RLE8 or RLE4 codes into palette indices, bottom row first. Pixels the
// codes skip keep index 0. Any code that reaches outside the picture, or data
// that ends before the end-of-bitmap code, is damage.
std::vector<std::uint8_t> ExpandRle(const DibHeader& h, std::string_view data) {
    const LittleEndian in(data);
    const bool rle4 = h.coding == DibHeader::Coding::kRle4;
    std::vector<std::uint8_t> indices(std::size_t(h.width) * std::size_t(h.height), 0);
    std::size_t at = 0;
    int x = 0, y = 0;
    auto requireRoom = [&](int count) {
        if (y >= h.height || count > h.width - x)
            ThrowDamaged("run-length codes outside the picture");
    };
    for (;;) {
        const int count = in.u8(at), code = in.u8(at + 1);
        at += 2;
        if (count > 0) {  // a run of one byte's pixels
            requireRoom(count);
            for (int i = 0; i < count; ++i, ++x)
                indices[std::size_t(y) * h.width + x] =
                    rle4 ? (i % 2 == 0 ? code >> 4 : code & 0x0F) : code;
        } else if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            return indices;
        } else if (code == 2) {  // move right and up
            x += in.u8(at);
            y += in.u8(at + 1);
            at += 2;
            if (x > h.width || y > h.height) ThrowDamaged("run-length codes outside the picture");
        } else {  // literal pixels, padded to a 16-bit boundary
            requireRoom(code);
            const std::size_t bytes = rle4 ? (std::size_t(code) + 1) / 2 : std::size_t(code);
            for (int i = 0; i < code; ++i, ++x) {
                const std::uint8_t byte = in.u8(at + (rle4 ? i / 2 : i));
                indices[std::size_t(y) * h.width + x] =
                    rle4 ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
            }
            at += bytes + bytes % 2;
        }
    }
}

QImage DecodeRle(const DibHeader& h, std::string_view data) {
    const std::vector<std::uint8_t> indices = ExpandRle(h, data);
    QImage image = NewImage(h);
    for (int row = 0; row < h.height; ++row) {
        QRgb* out = DestinationRow(image, h, row);
        for (int x = 0; x < h.width; ++x)
            out[x] = PaletteColour(h, indices[std::size_t(row) * h.width + x]);
    }
    return image;
}

QImage DecodeDib(std::string_view dib, std::optional<std::size_t> pixelOffset) {
    const ParsedDib parsed = ParseDibHeader(dib, pixelOffset);
    std::string_view pixels = dib.substr(parsed.pixelStart);
    if (parsed.header.coding == DibHeader::Coding::kPlain)
        return DecodePlain(parsed.header, pixels);
    if (parsed.header.imageBytes != 0) pixels = pixels.substr(0, parsed.header.imageBytes);
    return DecodeRle(parsed.header, pixels);
}

QSize SizeOf(const DibHeader& h) { return QSize(h.width, h.height); }

// The information header and where the pixels start within it, after the
// file header.
struct BmpFile {
    std::string_view dib;
    std::size_t pixelOffset;
};

BmpFile ReadFileHeader(std::string_view bytes) {
    const LittleEndian in(bytes);
    const std::uint32_t fileSize = in.u32(2);
    const std::uint32_t pixelOffset = in.u32(10);
    if (fileSize > bytes.size()) ThrowDamaged("shorter than its header says");
    if (pixelOffset < kFileHeaderBytes) ThrowDamaged("pixels inside the header");
    return {bytes.substr(kFileHeaderBytes), pixelOffset - kFileHeaderBytes};
}

}  // namespace

bool IsBmpFile(std::string_view bytes) { return bytes.starts_with("BM"); }

bool LooksLikeDib(std::string_view bytes) { return LooksLikeDibHeader(bytes); }

QSize BmpFilePictureSize(std::string_view bytes) {
    const BmpFile file = ReadFileHeader(bytes);
    return SizeOf(ParseDibHeader(file.dib, file.pixelOffset).header);
}

QSize HeaderlessDibPictureSize(std::string_view bytes) {
    return SizeOf(ParseDibHeader(bytes, std::nullopt).header);
}

QImage DecodeBmpFile(std::string_view bytes) {
    const BmpFile file = ReadFileHeader(bytes);
    return DecodeDib(file.dib, file.pixelOffset);
}

QImage DecodeHeaderlessDib(std::string_view bytes) { return DecodeDib(bytes, std::nullopt); }

}  // namespace platform::picture

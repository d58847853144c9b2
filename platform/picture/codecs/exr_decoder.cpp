#include "platform/picture/codecs/exr_decoder.h"

#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/picture/codecs/view_transform.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

// The file's bytes as the library's input stream; reading past the end is
// what a cut-short file does.
class MemoryStream : public Imf::IStream {
  public:
    explicit MemoryStream(std::string_view bytes) : Imf::IStream("picture"), bytes_(bytes) {}

    bool isMemoryMapped() const override { return true; }
    char* readMemoryMapped(int n) override {
        require(n);
        // The library only reads through the pointer it is given.
        char* at = const_cast<char*>(bytes_.data() + at_);
        at_ += std::size_t(n);
        return at;
    }
    bool read(char c[], int n) override {
        require(n);
        std::memcpy(c, bytes_.data() + at_, std::size_t(n));
        at_ += std::size_t(n);
        return at_ < bytes_.size();
    }
    std::uint64_t tellg() override { return at_; }
    void seekg(std::uint64_t position) override {
        at_ = std::min<std::uint64_t>(position, bytes_.size());
    }

  private:
    void require(int n) const {
        if (n < 0 || std::size_t(n) > bytes_.size() - at_) ThrowDamaged("cut short");
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Rows are read a band at a time, so the library's buffer stays small beside
// the picture.
constexpr int kBandRows = 64;

void LimitTileSize() {
    static std::once_flag once;
    // A tile no picture needs would make the library allocate its buffer:
    // no tile is wider or taller than the largest square picture.
    constexpr int kLargestTileSide = 16384;
    std::call_once(once, [] { Imf::Header::setMaxTileSize(kLargestTileSide, kLargestTileSide); });
}

QRgb ToPixel(const Imf::Rgba& pixel, bool hasAlpha) {
    const float r = pixel.r, g = pixel.g, b = pixel.b;
    if (!hasAlpha) return LinearToRgb32(r, g, b);
    // OpenEXR colours are premultiplied by their alpha; the transfer
    // function applies to the colour itself.
    const float a = std::clamp(float(pixel.a), 0.0f, 1.0f);
    if (a <= 0) return qRgba(0, 0, 0, 0);
    const QRgb colour = LinearToRgb32(r / a, g / a, b / a);
    const int alpha = int(a * 255 + 0.5f);
    return qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
}

QImage Decode(std::string_view bytes) {
    LimitTileSize();
    MemoryStream stream(bytes);
    Imf::RgbaInputFile file(stream, /*numThreads=*/0);
    const Imath::Box2i window = file.dataWindow();
    const std::int64_t width = std::int64_t(window.max.x) - window.min.x + 1;
    const std::int64_t height = std::int64_t(window.max.y) - window.min.y + 1;
    if (width <= 0 || height <= 0) ThrowDamaged("a picture of no pixels");
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    const bool hasAlpha = (file.channels() & Imf::WRITE_A) != 0;

    QImage image =
        NewLargeImage(int(width), int(height),
                      hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    std::vector<Imf::Rgba> band(std::size_t(width) * kBandRows);
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = int(std::min<std::int64_t>(kBandRows, height - top));
        const int firstY = window.min.y + top;
        // The library addresses pixels by their coordinates in the data window.
        Imf::Rgba* origin = band.data() - window.min.x - std::ptrdiff_t(firstY) * width;
        file.setFrameBuffer(origin, 1, std::size_t(width));
        file.readPixels(firstY, firstY + rows - 1);
        for (int row = 0; row < rows; ++row) {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(top + row));
            const Imf::Rgba* in = band.data() + std::size_t(row) * std::size_t(width);
            for (int x = 0; x < width; ++x) out[x] = ToPixel(in[x], hasAlpha);
        }
    }
    return image;
}

}  // namespace

bool IsExr(std::string_view bytes) { return bytes.starts_with("\x76\x2f\x31\x01"); }

QImage DecodeExr(std::string_view bytes) {
    try {
        return Decode(bytes);
    } catch (const DecodeError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        // The library's reasons are for programmers; the first line says enough.
        std::string reason = error.what();
        reason = reason.substr(0, reason.find('\n'));
        ThrowDamaged(reason.empty() ? "OpenEXR could not read it" : reason);
    }
}

}  // namespace platform::picture

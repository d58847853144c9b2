#include "platform/picture/codecs/exr_decoder.h"

#include <ImfChannelList.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfMultiPartInputFile.h>
#include <ImfPartType.h>
#include <ImfRgbaFile.h>
#include <ImfThreading.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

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

// A pixel as the picture keeps it: linear light, alpha straight.
void Store(const Imf::Rgba& pixel, bool hasAlpha, float* out) {
    const float r = pixel.r, g = pixel.g, b = pixel.b;
    // OpenEXR colours are premultiplied by their alpha; the colour itself is
    // kept. Where alpha is 0 what is stored is light added over the
    // background, kept as it is.
    const float a = hasAlpha ? std::clamp(float(pixel.a), 0.0f, 1.0f) : 1.0f;
    const float divisor = a > 0 ? a : 1;
    out[0] = r / divisor;
    out[1] = g / divisor;
    out[2] = b / divisor;
    out[3] = a;
}

// The header of the first part, the one shown: the file's only one unless
// it has several.
Imf::Header FirstPartHeader(std::string_view bytes) {
    LimitTileSize();
    MemoryStream stream(bytes);
    return Imf::MultiPartInputFile(stream, /*numThreads=*/0).header(0);
}

// The data window's size: checked against the limit before anything of that
// size is made.
QSize PictureSize(const Imf::Header& header) {
    const Imath::Box2i window = header.dataWindow();
    const std::int64_t width = std::int64_t(window.max.x) - window.min.x + 1;
    const std::int64_t height = std::int64_t(window.max.y) - window.min.y + 1;
    if (width <= 0 || height <= 0) ThrowDamaged("a picture of no pixels");
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    return QSize(int(width), int(height));
}

std::string TypeName(Imf::PixelType type) {
    switch (type) {
        case Imf::HALF:
            return "half float";
        case Imf::FLOAT:
            return "float";
        default:
            return "32-bit integer";
    }
}

// The channels shown, as the picture's reader takes them, and the type of
// the first of them, colour before alpha (else of the file's first channel).
std::string TexelsName(const Imf::ChannelList& channels) {
    const auto has = [&](const char* name) { return channels.findChannel(name) != nullptr; };
    std::string letters;
    if (has("R") || has("G") || has("B"))
        letters = "RGB";
    else if (has("Y"))
        letters = has("RY") || has("BY") ? "YC" : "L";
    if (has("A")) letters += "A";
    const Imf::Channel* first = nullptr;
    for (const char* name : {"R", "G", "B", "Y", "A"})
        if (!first) first = channels.findChannel(name);
    if (!first && channels.begin() != channels.end()) first = &channels.begin().channel();
    const std::string type = first ? TypeName(first->type) : "no channels";
    return letters.empty() ? type : letters + " " + type;
}

QImage Decode(std::string_view bytes) {
    // Deep pictures hold any number of samples a pixel, for compositing:
    // there is no one picture to show.
    const Imf::Header first = FirstPartHeader(bytes);
    if (first.hasType() && Imf::isDeepData(first.type()))
        throw DecodeError("a deep OpenEXR picture, which Mosaivo does not show");
    const QSize size = PictureSize(first);
    const int width = size.width(), height = size.height();

    MemoryStream stream(bytes);
    Imf::RgbaInputFile file(stream, /*numThreads=*/0);
    const Imath::Box2i window = file.dataWindow();
    const bool hasAlpha = (file.channels() & Imf::WRITE_A) != 0;

    QImage image = NewLargeImage(width, height,
                                 hasAlpha ? QImage::Format_RGBA32FPx4 : QImage::Format_RGBX32FPx4);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    std::vector<Imf::Rgba> band(std::size_t(width) * kBandRows);
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        const int firstY = window.min.y + top;
        // The library addresses pixels by their coordinates in the data window.
        Imf::Rgba* origin = band.data() - window.min.x - std::ptrdiff_t(firstY) * width;
        file.setFrameBuffer(origin, 1, std::size_t(width));
        file.readPixels(firstY, firstY + rows - 1);
        for (int row = 0; row < rows; ++row) {
            auto* out = reinterpret_cast<float*>(image.scanLine(top + row));
            const Imf::Rgba* in = band.data() + std::size_t(row) * std::size_t(width);
            for (int x = 0; x < width; ++x) Store(in[x], hasAlpha, out + 4 * x);
        }
    }
    return image;
}

// The library's reasons are for programmers; the first line says enough.
template <typename Step>
auto WithTheLibrarysFailuresAsDamage(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const DecodeError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        std::string reason = error.what();
        reason = reason.substr(0, reason.find('\n'));
        ThrowDamaged(reason.empty() ? "OpenEXR could not read it" : reason);
    }
}

}  // namespace

bool IsExr(std::string_view bytes) { return bytes.starts_with("\x76\x2f\x31\x01"); }

QSize ExrPictureSize(std::string_view bytes) {
    return WithTheLibrarysFailuresAsDamage([&] { return PictureSize(FirstPartHeader(bytes)); });
}

std::string ExrTexelsName(std::string_view bytes) {
    return WithTheLibrarysFailuresAsDamage(
        [&] { return TexelsName(FirstPartHeader(bytes).channels()); });
}

QImage DecodeExr(std::string_view bytes) {
    return WithTheLibrarysFailuresAsDamage([&] { return Decode(bytes); });
}

}  // namespace platform::picture

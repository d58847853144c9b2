#include "tests/fuzz/picture/fuzz_picture.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/core/failure.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/shared/picture_limits.h"
#include "platform/picture/shared/wide_pixels.h"

namespace picturefuzz {
namespace {

void SetUp() {
    static const std::unique_ptr<QCoreApplication> app = [] {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QCoreApplication>(argc, argv);
    }();
}

}  // namespace

QByteArray Wrap(const std::uint8_t* data, std::size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                   static_cast<qsizetype>(size));
}

bool IsShowable(const QImage& image) {
    // Linear light of any value (NaN, infinities, below 0) shows through the
    // view transform, at the exposure a user may choose too.
    if (platform::picture::HoldsLinearLight(image))
        return IsShowable(platform::picture::ShownPixels(image, 0)) &&
               IsShowable(platform::picture::ShownPixels(image, 20));
    // 16-bit channels show as their nearest bytes.
    if (platform::picture::HoldsSixteenBits(image))
        return IsShowable(platform::picture::ShownPixels(image, 0));
    const bool knownFormat = image.format() == QImage::Format_ARGB32_Premultiplied ||
                             image.format() == QImage::Format_ARGB32 ||
                             image.format() == QImage::Format_RGB32;
    return !image.isNull() && knownFormat &&
           platform::picture::FitsLimit(image.width(), image.height());
}

bool IsShowable(const platform::picture::DecodedTexture& texture) {
    std::int64_t pixels = 0;
    for (const QImage& image : texture.images) {
        if (!IsShowable(image)) return false;
        pixels += std::int64_t{image.width()} * image.height();
    }
    return !texture.isNull() && pixels <= platform::picture::kMaxPixels &&
           texture.images.size() == std::size_t(texture.levels) * std::size_t(texture.layers);
}

bool IsFormatText(const std::string& format) {
    return !format.empty() && format.size() <= platform::picture::protocol::kMaxFormatBytes &&
           std::all_of(format.begin(), format.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

void DecodeCheckingOutcome(const QByteArray& bytes) {
    try {
        FUZZ_CHECK(IsShowable(platform::picture::DecodePicture(bytes, "fuzz input")));
    } catch (const platform::Failure& failure) {
        FUZZ_CHECK(std::string_view(failure.what()).starts_with("Cannot show \"fuzz input\": "));
    }
}

}  // namespace picturefuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    picturefuzz::SetUp();
    return 0;
}

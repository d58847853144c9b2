#include "platform/picture/codecs/decode_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/picture/codecs/bmp_decoder.h"
#include "platform/picture/codecs/dds_decoder.h"
#include "platform/picture/codecs/exr_decoder.h"
#include "platform/picture/codecs/gif_decoder.h"
#include "platform/picture/codecs/jpeg_decoder.h"
#include "platform/picture/codecs/jpeg_scans.h"
#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/codecs/psd_decoder.h"
#include "platform/picture/codecs/qt_decoder.h"
#include "platform/picture/codecs/radiance_decoder.h"
#include "platform/picture/codecs/wmf_decoder.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/failure_naming.h"

namespace platform::picture {
namespace {

// The decoders only read the bytes, so Qt's readers see them where they are.
QByteArray Borrowed(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Magic numbers first; headerless DIBs and TGAs have none, so they come last.
// When a reader chosen by content fails, the later guesses still get their
// turn, and its reason is given only if they find nothing either.
DecodedTexture Decode(std::string_view bytes) {
    if (IsWmf(bytes)) return SingleImage(RenderWmfHere(bytes));
    if (IsBmpFile(bytes)) return SingleImage(DecodeBmpFile(bytes));
    // Qt's JPEG reader takes any file that starts with the start-of-image
    // marker, and ours only some: the scans are counted before either runs.
    if (bytes.starts_with("\xFF\xD8")) RequireFewJpegScans(bytes);
    if (IsDds(bytes)) return DecodeDds(bytes);
    if (IsRadiance(bytes)) return SingleImage(DecodeRadiance(bytes));
    if (IsExr(bytes)) return SingleImage(DecodeExr(bytes));
    if (IsPsd(bytes)) return SingleImage(DecodePsd(bytes));
    if (IsGif(bytes)) return SingleImage(DecodeGif(bytes));
    if (IsJpeg(bytes))
        if (std::optional<QImage> image = DecodeJpeg(bytes)) return SingleImage(*std::move(image));
    const QByteArray borrowed = Borrowed(bytes);
    std::optional<DecodeError> failure;
    try {
        if (std::optional<QImage> image = DecodeWithQt(borrowed))
            return SingleImage(*std::move(image));
    } catch (const DecodeError& error) {
        failure = error;
    }
    if (LooksLikeDib(bytes)) return SingleImage(DecodeHeaderlessDib(bytes));
    try {
        if (std::optional<QImage> image = DecodeTga(borrowed))
            return SingleImage(*std::move(image));
    } catch (const DecodeError& error) {
        if (!failure) failure = error;  // a GIF cut short is no damaged TGA
    }
    throw failure.value_or(DecodeError("not a picture in a format Mosaivo reads"));
}

// A placeable header's bounding box in its units, and its units per inch,
// give the size at 96 dpi.
std::optional<QSize> PlaceableWmfSize(std::string_view bytes) {
    const LittleEndian header(bytes);
    if (!bytes.starts_with("\xD7\xCD\xC6\x9A") || header.size() < 16) return std::nullopt;
    const int inch = header.u16(14);
    if (inch == 0) return std::nullopt;
    const auto side = [&](std::size_t from, std::size_t to) {
        const int units = std::abs(static_cast<std::int16_t>(header.u16(to)) -
                                   static_cast<std::int16_t>(header.u16(from)));
        return (units * 96 + inch - 1) / inch;
    };
    return QSize(side(6, 10), side(8, 12));
}

}  // namespace

DecodedTexture DecodeTextureBytes(std::string_view bytes) {
    if (bytes.empty()) throw DecodeError("is empty");
    DecodedTexture texture = Decode(bytes);
    for (const QImage& image : texture.images)
        if (image.isNull()) throw std::bad_alloc();
    return texture;
}

QImage DecodePictureBytes(std::string_view bytes) {
    return PremultipliedTopImage(DecodeTextureBytes(bytes));
}

std::optional<QSize> DeclaredPictureSize(std::string_view bytes) {
    if (IsWmf(bytes)) return PlaceableWmfSize(bytes);
    QByteArray borrowed = Borrowed(bytes);
    QBuffer buffer(&borrowed);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead() || reader.format() == "ico" || reader.format() == "cur")
        return std::nullopt;
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? std::optional(size) : std::nullopt;
}

QImage DecodePicture(const QByteArray& bytes, const QString& nameForMessages) {
    return NamingFailures(nameForMessages, [&] {
        return DecodePictureBytes(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    });
}

}  // namespace platform::picture

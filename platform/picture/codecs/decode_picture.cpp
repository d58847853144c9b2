#include "platform/picture/codecs/decode_picture.h"

#include <QByteArray>
#include <new>

#include "platform/picture/codecs/bmp_decoder.h"
#include "platform/picture/codecs/dds_decoder.h"
#include "platform/picture/codecs/exr_decoder.h"
#include "platform/picture/codecs/gif_decoder.h"
#include "platform/picture/codecs/jpeg_decoder.h"
#include "platform/picture/codecs/jpeg_scans.h"
#include "platform/picture/codecs/ktx_decoder.h"
#include "platform/picture/codecs/psd_decoder.h"
#include "platform/picture/codecs/qt_decoder.h"
#include "platform/picture/codecs/radiance_decoder.h"
#include "platform/picture/codecs/tga_decoder.h"
#include "platform/picture/codecs/wmf_decoder.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/failure_naming.h"
#include "platform/picture/shared/picture_formats.h"

namespace platform::picture {
namespace {

// One of our own codecs: the size its format's header gives (empty when it
// gives none; throws DecodeError when the header is damaged), and the
// decoding.
struct Codec {
    QSize (*size)(std::string_view);
    QImage (*decode)(std::string_view);
};

// The largest level's size, which KTX's reader gives empty when it can't.
QSize KtxPictureSize(std::string_view bytes) { return DeclaredKtxSize(bytes).value_or(QSize()); }

// The codec of a format with a magic number the content starts with.
std::optional<Codec> CodecByMagic(std::string_view bytes) {
    if (IsWmf(bytes)) return Codec{WmfPictureSize, RenderWmfHere};
    if (IsBmpFile(bytes)) return Codec{BmpFilePictureSize, DecodeBmpFile};
    if (IsDds(bytes)) return Codec{DdsPictureSize, DecodeDds};
    if (IsKtx(bytes)) return Codec{KtxPictureSize, DecodeKtx};
    if (IsRadiance(bytes)) return Codec{RadiancePictureSize, DecodeRadiance};
    if (IsExr(bytes)) return Codec{ExrPictureSize, DecodeExr};
    if (IsPsd(bytes)) return Codec{PsdPictureSize, DecodePsd};
    if (IsGif(bytes)) return Codec{GifPictureSize, DecodeGif};
    return std::nullopt;
}

// TGA has no magic number: a header that passes for one is taken as a TGA's
// only when the name or the TGA 2.0 footer says so too.
bool IsTga(std::string_view bytes, std::string_view nameSuffix) {
    return (HasSuffix(kTgaFormat, nameSuffix) || HasTgaFooter(bytes)) && LooksLikeTga(bytes);
}

// The decoders only read the bytes, so Qt's readers see them where they are.
QByteArray Borrowed(std::string_view bytes) {
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Magic numbers first; headerless DIBs and TGAs have none, so they come last.
// When Qt's reader, chosen by content, fails, the later guesses still get
// their turn, and its reason is given only if they find nothing either.
QImage Decode(std::string_view bytes, std::string_view nameSuffix) {
    if (const std::optional<Codec> codec = CodecByMagic(bytes)) return codec->decode(bytes);
    // Qt's JPEG reader takes any file that starts with the start-of-image
    // marker, and ours only some: the scans are counted before either runs.
    if (bytes.starts_with("\xFF\xD8")) RequireFewJpegScans(bytes);
    if (IsJpeg(bytes))
        if (std::optional<QImage> image = DecodeJpeg(bytes)) return *std::move(image);
    std::optional<DecodeError> failure;
    try {
        if (std::optional<QImage> image = DecodeWithQt(Borrowed(bytes))) return *std::move(image);
    } catch (const DecodeError& error) {
        failure = error;
    }
    if (LooksLikeDib(bytes)) return DecodeHeaderlessDib(bytes);
    // A file named or footed as a TGA is one, whatever Qt's readers took it for.
    if (IsTga(bytes, nameSuffix)) return DecodeTga(bytes);
    throw failure.value_or(DecodeError("not a picture in a format Mosaivo reads"));
}

// The size of the picture Decode would give, as the codec it picks reads it
// from the header.
QSize HeaderSize(std::string_view bytes, std::string_view nameSuffix) {
    if (const std::optional<Codec> codec = CodecByMagic(bytes)) return codec->size(bytes);
    if (const QSize size = QtPictureSize(Borrowed(bytes)); size.isValid()) return size;
    if (LooksLikeDib(bytes)) return HeaderlessDibPictureSize(bytes);
    if (IsTga(bytes, nameSuffix)) return TgaPictureSize(bytes);
    return {};
}

}  // namespace

QImage DecodePictureBytes(std::string_view bytes, std::string_view nameSuffix) {
    if (bytes.empty()) throw DecodeError("is empty");
    QImage image = Decode(bytes, nameSuffix);
    if (image.isNull()) throw std::bad_alloc();
    return image;
}

std::optional<QSize> DeclaredPictureSize(std::string_view bytes, std::string_view nameSuffix) {
    try {
        const QSize size = HeaderSize(bytes, nameSuffix);
        if (size.isValid() && !size.isEmpty()) return size;
    } catch (const DecodeError&) {
        // Decoding gives the reason.
    }
    return std::nullopt;
}

QImage DecodePicture(const QByteArray& bytes, const QString& name) {
    return NamingFailures(name, [&] {
        return DecodePictureBytes(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            NameSuffix(name.toStdString()));
    });
}

}  // namespace platform::picture

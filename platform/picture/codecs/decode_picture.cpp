#include "platform/picture/codecs/decode_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <new>

#include "platform/picture/codecs/bmp_decoder.h"
#include "platform/picture/codecs/dds_decoder.h"
#include "platform/picture/codecs/exr_decoder.h"
#include "platform/picture/codecs/format_names.h"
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

// One of our own codecs: what its format's header says (a size of none when
// it gives none; throws DecodeError when the header is damaged), and the
// decoding, which names how the file stores its texels where it knows.
struct Codec {
    DeclaredPicture (*declare)(std::string_view);
    DecodedTexture (*decode)(std::string_view);
};

// How the texels of a codec that names none itself are named: from its
// header, or from the 8-bit picture it decoded.
using TexelsName = std::string (*)(std::string_view bytes, const DecodedTexture& decoded);
constexpr TexelsName kPictureTexels = [](std::string_view, const DecodedTexture& decoded) {
    return ImageTexelsName(decoded.images.front());
};
template <std::string (*Name)(std::string_view)>
constexpr TexelsName kHeaderTexels =
    [](std::string_view bytes, const DecodedTexture&) { return Name(bytes); };

// A codec of pictures of one image, of `PixelBytes` bytes a pixel.
template <QSize (*Size)(std::string_view), QImage (*Decode)(std::string_view), int PixelBytes = 4>
constexpr Codec kSingleImage{[](std::string_view bytes) {
                                 DeclaredPicture declared = SingleImageDeclared(Size(bytes));
                                 declared.pixelBytes = PixelBytes;
                                 return declared;
                             },
                             [](std::string_view bytes) { return SingleImage(Decode(bytes)); }};
// Linear light, kept as floats.
constexpr int kFloatPixelBytes = 16;

// The codec of a format with a magic number the content starts with, and
// how its format is named when the codec doesn't say: the container, and
// its texels unless they have no one name (GIF's palettes, metafiles).
struct NamedCodec {
    Codec codec;
    const char* container;
    TexelsName texels = nullptr;
};
std::optional<NamedCodec> CodecByMagic(std::string_view bytes) {
    if (IsWmf(bytes)) return NamedCodec{kSingleImage<WmfPictureSize, RenderWmfHere>, "WMF"};
    if (IsBmpFile(bytes))
        return NamedCodec{kSingleImage<BmpFilePictureSize, DecodeBmpFile>, "BMP", kPictureTexels};
    if (IsDds(bytes)) return NamedCodec{{DeclareDds, DecodeDds}, "DDS"};
    if (IsKtx(bytes)) return NamedCodec{{DeclareKtx, DecodeKtx}, "KTX"};
    if (IsRadiance(bytes))
        return NamedCodec{kSingleImage<RadiancePictureSize, DecodeRadiance, kFloatPixelBytes>,
                          "Radiance", kHeaderTexels<RadianceTexelsName>};
    if (IsExr(bytes))
        return NamedCodec{kSingleImage<ExrPictureSize, DecodeExr, kFloatPixelBytes>, "OpenEXR",
                          kHeaderTexels<ExrTexelsName>};
    if (IsPsd(bytes))
        return NamedCodec{kSingleImage<PsdPictureSize, DecodePsd>, "PSD",
                          kHeaderTexels<PsdTexelsName>};
    if (IsGif(bytes)) return NamedCodec{kSingleImage<GifPictureSize, DecodeGif>, "GIF"};
    return std::nullopt;
}

// The format a texture is stored in as its codec names it; else as the
// codec's container and texels are named.
void NameFormat(DecodedTexture& texture, std::string_view bytes, const NamedCodec& named) {
    if (!texture.format.empty()) return;
    texture.format = named.texels
                         ? ContainerAndTexels(named.container, named.texels(bytes, texture))
                         : named.container;
}

// The format Qt's readers take the content for, upper case ("PNG", "TIFF").
std::string QtFormatName(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return "Picture";
    const QByteArray format = QImageReader::imageFormat(&buffer).toUpper();
    return format.isEmpty() ? std::string("Picture") : format.toStdString();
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
DecodedTexture Decode(std::string_view bytes, std::string_view nameSuffix) {
    if (const std::optional<NamedCodec> named = CodecByMagic(bytes)) {
        DecodedTexture texture = named->codec.decode(bytes);
        NameFormat(texture, bytes, *named);
        return texture;
    }
    const auto named = [](QImage image, const std::string& container, const std::string& texels) {
        DecodedTexture texture = SingleImage(std::move(image));
        texture.format = ContainerAndTexels(container, texels);
        return texture;
    };
    const auto single = [&](QImage image, const std::string& container) {
        std::string texels = ImageTexelsName(image);
        return named(std::move(image), container, texels);
    };
    // Qt's JPEG reader takes any file that starts with the start-of-image
    // marker, and ours only some: the scans are counted before either runs.
    if (bytes.starts_with("\xFF\xD8")) RequireFewJpegScans(bytes);
    if (IsJpeg(bytes))
        if (std::optional<QImage> image = DecodeJpeg(bytes))
            return single(*std::move(image), "JPEG");
    std::optional<DecodeError> failure;
    try {
        if (std::optional<QtPicture> picture = DecodeWithQt(Borrowed(bytes)))
            return named(std::move(picture->image), QtFormatName(Borrowed(bytes)), picture->texels);
    } catch (const DecodeError& error) {
        failure = error;
    }
    if (LooksLikeDib(bytes)) return single(DecodeHeaderlessDib(bytes), "DIB");
    // A file named or footed as a TGA is one, whatever Qt's readers took it for.
    if (IsTga(bytes, nameSuffix)) return single(DecodeTga(bytes), TgaStorageName(bytes));
    throw failure.value_or(DecodeError("not a picture in a format Mosaivo reads"));
}

// The picture Decode would give, as the codec it picks reads it from the
// header.
DeclaredPicture HeaderDeclared(std::string_view bytes, std::string_view nameSuffix) {
    if (const std::optional<NamedCodec> named = CodecByMagic(bytes))
        return named->codec.declare(bytes);
    if (const DeclaredPicture declared = QtPictureDeclared(Borrowed(bytes));
        declared.size.isValid())
        return declared;
    if (LooksLikeDib(bytes)) return SingleImageDeclared(HeaderlessDibPictureSize(bytes));
    if (IsTga(bytes, nameSuffix)) return SingleImageDeclared(TgaPictureSize(bytes));
    return {};
}

}  // namespace

DecodedTexture DecodeTextureBytes(std::string_view bytes, std::string_view nameSuffix) {
    if (bytes.empty()) throw DecodeError("is empty");
    DecodedTexture texture = Decode(bytes, nameSuffix);
    for (const QImage& image : texture.images)
        if (image.isNull()) throw std::bad_alloc();
    return texture;
}

QImage DecodePictureBytes(std::string_view bytes, std::string_view nameSuffix) {
    return PremultipliedTopImage(DecodeTextureBytes(bytes, nameSuffix));
}

std::optional<DeclaredPicture> DeclarePicture(std::string_view bytes, std::string_view nameSuffix) {
    try {
        const DeclaredPicture declared = HeaderDeclared(bytes, nameSuffix);
        if (declared.size.isValid() && !declared.size.isEmpty()) return declared;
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

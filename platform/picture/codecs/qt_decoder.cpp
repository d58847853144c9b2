#include "platform/picture/codecs/qt_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <utility>

#include "platform/picture/codecs/format_names.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

// Qt refuses images above 128 MB by default, which would turn away an 8192²
// texture. The only decoding in the program happens here, and every picture's
// size is checked against our own limit first, so the process-wide limit is
// raised once to what the largest picture needs at 64 bits per pixel.
void AllowLargestPicture() {
    static const bool raised = [] {
        constexpr int kMegabytes = static_cast<int>(kMaxPixels * 8 >> 20);
        QImageReader::setAllocationLimit(kMegabytes);
        return true;
    }();
    (void)raised;
}

void CheckSize(QSize size) {
    if (size.isValid() && !FitsLimit(size.width(), size.height()))
        throw DecodeError(TooLargeReason(size.width(), size.height()));
}

std::string DamagedReason(const QImageReader& reader) {
    const QByteArray format = reader.format().toUpper();
    return format.isEmpty() ? "damaged picture" : "damaged " + format.toStdString() + " picture";
}

// Reads the image the reader stands at, its declared size checked first.
QImage ReadCurrent(QImageReader& reader) {
    CheckSize(reader.size());
    QImage image = reader.read();
    if (image.isNull()) throw DecodeError(DamagedReason(reader));
    CheckSize(image.size());  // for readers that tell no size beforehand
    return image;
}

// The largest image as the icon's directory gives the sizes, and only that one
// decoded: a directory of thousands of entries costs one decoding, not
// thousands. An entry the directory cannot describe means the icon is damaged.
QImage ReadLargestIcon(QImageReader& reader) {
    int largest = -1;
    qint64 largestArea = 0;
    const int count = reader.imageCount();
    for (int index = 0; index < count; ++index) {
        if (!reader.jumpToImage(index)) throw DecodeError(DamagedReason(reader));
        const QSize size = reader.size();
        if (!size.isValid()) throw DecodeError(DamagedReason(reader));
        const qint64 area = qint64(size.width()) * size.height();
        if (largest < 0 || area > largestArea) largest = index, largestArea = area;
    }
    if (largest < 0 || !reader.jumpToImage(largest)) throw DecodeError(DamagedReason(reader));
    return ReadCurrent(reader);
}

// A reader of `bytes` chosen by their content, over a buffer of its own.
class ContentReader {
  public:
    explicit ContentReader(const QByteArray& bytes) {
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setDecideFormatFromContent(true);
    }
    // The reader, when Qt has one for the content that is not its TGA reader.
    QImageReader* reader() {
        return reader_.canRead() && reader_.format() != "tga" ? &reader_ : nullptr;
    }

  private:
    QBuffer buffer_;
    QImageReader reader_;
};

bool IsIcon(const QImageReader& reader) {
    return reader.format() == "ico" || reader.format() == "cur";
}

bool HasSixteenBitChannels(QImage::Format format) {
    switch (format) {
        case QImage::Format_Grayscale16:
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
            return true;
        default:
            return false;
    }
}

// The format a picture of `format` with or without alpha is kept in: 16 bits
// a channel where the reader gives them, else 8, alpha straight.
QImage::Format KeptFormat(QImage::Format format, bool alpha) {
    if (HasSixteenBitChannels(format)) return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

}  // namespace

std::optional<QtPicture> DecodeWithQt(const QByteArray& bytes) {
    AllowLargestPicture();
    ContentReader content(bytes);
    QImageReader* const reader = content.reader();
    if (!reader) return std::nullopt;
    QImage image = IsIcon(*reader) ? ReadLargestIcon(*reader) : ReadCurrent(*reader);
    std::string texels = ImageTexelsName(image);
    // Opaque pictures (JPEG, most PNGs) stay opaque, the others keep
    // straight alpha and the colour under alpha 0, 16-bit ones (PNG, TIFF)
    // their 16 bits; converted in place where the reader already gave that
    // depth, so no second full-size copy is made.
    image.convertTo(KeptFormat(image.format(), image.hasAlphaChannel()));
    return QtPicture{std::move(image), std::move(texels)};
}

DeclaredPicture QtPictureDeclared(const QByteArray& bytes) {
    ContentReader content(bytes);
    QImageReader* const reader = content.reader();
    if (!reader || IsIcon(*reader)) return {};
    DeclaredPicture declared = SingleImageDeclared(reader->size());
    // Readers that tell no format beforehand give 8-bit pictures.
    if (HasSixteenBitChannels(reader->imageFormat())) declared.pixelBytes = 8;
    return declared;
}

}  // namespace platform::picture

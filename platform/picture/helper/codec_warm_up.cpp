#include "platform/picture/helper/codec_warm_up.h"

#include <malloc.h>
#include <stdio.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <string_view>

#include "platform/core/worker_pool.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/codecs/wmf_decoder.h"
#include "platform/picture/shared/decode_error.h"

namespace platform::picture::helper {
namespace {

// Qt loads a format's plugin when a reader for it first looks at data. The
// readers' complaints about the empty data are no news to anyone.
void LoadQtPlugins() {
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        QImageReader reader(&empty, format);
        reader.canRead();
    }
    qInstallMessageHandler(previous);
}

// A tiny JPEG through the whole cascade: libjpeg-turbo's decoder and the
// cascade's own first-use work happen here rather than under the sandbox.
void DecodeOneJpeg() {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "jpeg").write(pixel)) return;
    try {
        picture::DecodePictureBytes(std::string_view(jpeg.constData(), jpeg.size()), "jpg");
    } catch (const picture::DecodeError&) {
        // Nothing was left to load, then.
    }
}

// glibc's malloc reads the processor count from /sys when the ninth thread
// first allocates, to bound its arenas; given the bound it uses by default
// (eight per processor), it never looks.
void BoundMallocArenas() { mallopt(M_ARENA_MAX, 8 * UsableCores()); }

// libwmf complains on standard output and error; stdio would ask whether
// they are terminals (an ioctl) at the first complaint. Both lead nowhere, so
// they are unbuffered from the start and never ask.
void FixStandardStreams() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

void WarmUpCodecs() {
    FixStandardStreams();
    BoundMallocArenas();
    LoadQtPlugins();
    DecodeOneJpeg();
}

void PrepareMetafileFonts() {
    try {
        picture::PrepareWmfFonts();
    } catch (const picture::DecodeError&) {
        // libwmf cannot start at all: the metafile fails as damaged.
    }
}

}  // namespace platform::picture::helper

#include "platform/picture/load_picture.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/failure.h"
#include "platform/picture/bmp_decoder.h"
#include "platform/picture/dds_decoder.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/exr_decoder.h"
#include "platform/picture/jpeg_decoder.h"
#include "platform/picture/jpeg_scans.h"
#include "platform/picture/picture_file.h"
#include "platform/picture/psd_decoder.h"
#include "platform/picture/qt_decoder.h"
#include "platform/picture/radiance_decoder.h"
#include "platform/picture/wmf_renderer.h"

namespace platform {
namespace {

// Magic numbers first; headerless DIBs and TGAs have none, so they come last.
// When a reader chosen by content fails, the later guesses still get their
// turn, and its reason is given only if they find nothing either.
QImage Decode(const QByteArray& bytes) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (picture::IsWmf(view)) return picture::RenderWmf(view);
    if (picture::IsBmpFile(view)) return picture::DecodeBmpFile(view);
    // Qt's JPEG reader takes any file that starts with the start-of-image
    // marker, and ours only some: the scans are counted before either runs.
    if (view.starts_with("\xFF\xD8")) picture::RequireFewJpegScans(view);
    if (picture::IsDds(view)) return picture::DecodeDds(view);
    if (picture::IsRadiance(view)) return picture::DecodeRadiance(view);
    if (picture::IsExr(view)) return picture::DecodeExr(view);
    if (picture::IsPsd(view)) return picture::DecodePsd(view);
    if (picture::IsJpeg(view))
        if (std::optional<QImage> image = picture::DecodeJpeg(view)) return *std::move(image);
    std::optional<picture::DecodeError> failure;
    try {
        if (std::optional<QImage> image = picture::DecodeWithQt(bytes)) return *std::move(image);
    } catch (const picture::DecodeError& error) {
        failure = error;
    }
    if (picture::LooksLikeDib(view)) return picture::DecodeHeaderlessDib(view);
    try {
        if (std::optional<QImage> image = picture::DecodeTga(bytes)) return *std::move(image);
    } catch (const picture::DecodeError& error) {
        if (!failure) failure = error;  // a GIF cut short is no damaged TGA
    }
    throw failure.value_or(picture::DecodeError("not a picture in a format Mosaivo reads"));
}

// Runs one step of loading; its ways of failing become a Failure naming the file.
template <typename Step>
auto NamingFailures(const QString& name, Step step) -> decltype(step()) {
    std::string reason;
    try {
        return step();
    } catch (const picture::DecodeError& error) {
        reason = error.what();
    } catch (const std::bad_alloc&) {
        // Our own buffers and Qt's containers throw this when memory runs out.
        reason = "too large for the memory available";
    }
    throw Failure("Cannot show \"" + name.toStdString() + "\": " + reason + ".");
}

}  // namespace

QImage LoadPicture(const BytePath& path) {
    if (path.empty()) return QImage();
    const QString name = DisplayText(path);
    const LargeBuffer file = NamingFailures(name, [&] { return picture::ReadPictureFile(path); });
    // The decoders only read the bytes, so they see the file's buffer as it is.
    return DecodePicture(QByteArray::fromRawData(file.data(), static_cast<qsizetype>(file.size())),
                         name);
}

QImage DecodePicture(const QByteArray& bytes, const QString& nameForMessages) {
    return NamingFailures(nameForMessages, [&] {
        if (bytes.isEmpty()) throw picture::DecodeError("is empty");
        QImage image = Decode(bytes);
        if (image.isNull()) throw picture::DecodeError("too large for the memory available");
        return image;
    });
}

}  // namespace platform

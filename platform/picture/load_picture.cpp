#include "platform/picture/load_picture.h"

#include <new>
#include <string>
#include <string_view>

#include "platform/core/failure.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/decode_picture.h"
#include "platform/picture/picture_file.h"
#include "platform/picture/wmf_renderer.h"

namespace platform {
namespace {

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
        reason = picture::kOutOfMemoryReason;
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
        const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Metafiles still go to their own helper program, which keeps
        // libwmf's faults out of this process.
        if (!picture::IsWmf(view)) return picture::DecodePictureBytes(view);
        QImage image = picture::RenderWmf(view);
        if (image.isNull()) throw std::bad_alloc();
        return image;
    });
}

}  // namespace platform

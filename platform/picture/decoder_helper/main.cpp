// mosaivo-decoder: decodes one picture file for the viewer, under a seccomp
// sandbox, and exits. The viewer starts it ahead with its end of a
// SOCK_SEQPACKET socket as descriptor 3 (see decoder_protocol.h); the helper
// loads its codecs, enters the sandbox, then waits for the request with the
// file's descriptor and answers with the pixels or the reason they could not
// be had.
//
// Exit status: 0 once the answer is sent; 1 when the viewer is gone before
// that; 2 when the request was malformed; 3 when the sandbox could not be
// entered (nothing is decoded then).
#include <QImage>
#include <new>
#include <optional>
#include <string_view>

#include "platform/core/large_memory.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/decode_picture.h"
#include "platform/picture/decoder_helper/codec_warm_up.h"
#include "platform/picture/decoder_helper/cpu_allowance.h"
#include "platform/picture/decoder_helper/sandbox.h"
#include "platform/picture/decoder_helper/sealed_pixels.h"
#include "platform/picture/decoder_helper/viewer_channel.h"
#include "platform/picture/picture_file.h"

namespace {

using namespace platform;
using namespace platform::decoder_helper;

enum ExitStatus { kAnswered = 0, kViewerGone = 1, kBadRequest = 2, kNoSandbox = 3 };

// Only these two formats travel; the codecs give nothing else.
QImage InTransferFormat(QImage image) {
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format) image.convertTo(format);
    if (image.isNull()) throw std::bad_alloc();
    return image;
}

// Decodes the file and sends the answer; false when the viewer is gone.
bool Answer(int file) {
    std::string_view reason;
    std::string decodeReason;
    try {
        const LargeBuffer bytes = picture::ReadPictureDescriptor(file);
        const std::string_view content(bytes.data(), bytes.size());
        const std::optional<QSize> declared = picture::DeclaredPictureSize(content);
        if (declared && !SendDeclared(*declared)) return false;
        LimitCpuTime(CpuSecondsFor(declared));
        const QImage image = InTransferFormat(picture::DecodePictureBytes(content));
        const UniqueFd pixels = SealedPixels(image);
        return SendPicture(image, pixels);
    } catch (const picture::DecodeError& error) {
        decodeReason = error.what();
        reason = decodeReason;
    } catch (const std::bad_alloc&) {
        reason = picture::kOutOfMemoryReason;
    }
    return SendFailure(reason);
}

}  // namespace

int main() {
    // Before any file is read: a CPU-bound fault in loading or reading still ends.
    LimitCpuTime(CpuSecondsFor(std::nullopt));
    WarmUpCodecs();
    if (!EnterSandbox()) return kNoSandbox;
    const UniqueFd file = ReceiveRequest();
    if (!file.valid()) return kBadRequest;
    return Answer(file.get()) ? kAnswered : kViewerGone;
}

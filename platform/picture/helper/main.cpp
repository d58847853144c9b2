// mosaivo-decoder: the fork server of the viewer's decoder helpers. Started
// by the viewer with its end of a SOCK_SEQPACKET socket as descriptor 3 (see
// decoder_protocol.h), it loads every codec, then forks a helper for each
// Start. A helper gives up every privilege and enters a seccomp sandbox,
// says Ready, waits for the request with the file's descriptor, says the
// picture's size (or, for a metafile, that it wants the fonts it was not
// started with) and waits for the viewer to fit its limits to it, answers
// with the pixels (or only their seam scores, when asked for those) or the
// reason they could not be had, and exits. Its limits are the viewer's
// to set, hard and soft alike: the helper can't change them.
//
// A helper's exit status: 0 once the answer is sent; 1 when the viewer is gone
// before that; 2 when the request was malformed; 3 when the sandbox could not
// be entered (it says no Ready then, and decodes nothing). The server's: see
// fork_server.h.
#include <QImage>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/worker_pool.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/codecs/wmf_decoder.h"
#include "platform/picture/helper/codec_warm_up.h"
#include "platform/picture/helper/fork_server.h"
#include "platform/picture/helper/sandbox.h"
#include "platform/picture/helper/sealed_pixels.h"
#include "platform/picture/helper/viewer_channel.h"
#include "platform/picture/seams/seam_measure.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/decoded_texture.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_file.h"
#include "platform/picture/shared/wide_pixels.h"

namespace {

using namespace platform;
using namespace platform::picture;
using namespace platform::picture::helper;

enum ExitStatus {
    kAnswered = 0,
    kViewerGone = kHelperFoundNoViewer,
    kBadRequest = 2,
    kNoSandbox = 3
};

// Only these formats travel: opaque, or with straight alpha, of bytes, of
// 16-bit channels or (linear light) of floats.
QImage::Format TransferFormat(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    if (HoldsLinearLight(image))
        return alpha ? QImage::Format_RGBA32FPx4 : QImage::Format_RGBX32FPx4;
    if (HoldsSixteenBits(image)) return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

QImage InTransferFormat(QImage image) {
    const QImage::Format format = TransferFormat(image);
    if (image.format() != format) image.convertTo(format);
    if (image.isNull()) throw std::bad_alloc();
    return image;
}

// Decodes the file and sends the answer; false when the viewer is gone.
bool Answer(const PictureRequest& request) {
    std::string_view reason;
    std::string decodeReason;
    try {
        const picture::PictureContent picture(request.file.get());
        const std::string_view content = picture.bytes();
        if (picture::IsWmf(content) && !picture::WmfFontsPrepared()) return SayFontsWanted();
        // 0 × 0 when the header gives no size: the viewer's limits follow
        // either way before anything is decoded.
        if (!DeclareSize(picture::DeclarePicture(content, request.nameSuffix)
                             .value_or(picture::DeclaredPicture{QSize(0, 0), 0})))
            return false;
        // Pictures sent leave in the memory files they were decoded into;
        // a picture only scored stays in private memory.
        if (request.answer == protocol::Answer::Picture) PlaceLargeImagesInMemoryFiles();
        picture::DecodedTexture texture = picture::DecodeTextureBytes(content, request.nameSuffix);
        if (request.answer == protocol::Answer::Seams) {
            // Scored as the viewer scores the top image of a picture it is sent.
            texture.images.resize(1);
            texture.images.front() = InTransferFormat(std::move(texture.images.front()));
            const QImage top = picture::PremultipliedTopImage(texture);
            return SendSeams(top.size(), picture::MeasureSeams(top));
        }
        for (QImage& image : texture.images) image = InTransferFormat(std::move(image));
        return SendPicture(SealPixels(std::move(texture)));
    } catch (const picture::DecodeError& error) {
        decodeReason = error.what();
        reason = decodeReason;
    } catch (const std::bad_alloc&) {
        reason = picture::kOutOfMemoryReason;
    }
    return SendFailure(reason);
}

// One helper's whole life, from the fork on.
int DecodeOnePicture(const HelperOrders& orders) {
    if (orders.metafileFonts) PrepareMetafileFonts();
    if (!EnterSandbox()) return kNoSandbox;
    // Beside helpers decoding on every other core, more threads would only
    // take turns with theirs and start for nothing.
    if (orders.threads > 0) WorkerPool::SizeShared(static_cast<int>(orders.threads));
    // The pool's threads start here, inside the sandbox, and wait with the
    // helper: a decode then wakes them onto idle cores, where threads
    // started in the middle of it were left beside it for tens of
    // milliseconds on two cores.
    WorkerPool::Shared();
    if (!SayReady()) return kViewerGone;
    const PictureRequest request = ReceiveRequest();
    if (!request.file.valid()) return kBadRequest;
    return Answer(request) ? kAnswered : kViewerGone;
}

}  // namespace

int main() {
    WarmUpCodecs();
    return ServeHelpers(DecodeOnePicture);
}

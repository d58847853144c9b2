/*
 * Turns the renderer's byte stream into an image in three steps: the header, the pixel block whose
 * size follows from it, and a last probe for the end of the stream. A stream that stops early
 * gives an empty result, while a header or length that breaks the protocol throws, so the caller
 * can tell the two apart.
 */
#include "platform/picture/wmf_answer.h"

#include "platform/picture/decode_error.h"
#include "platform/picture/picture_limits.h"
#include "platform/picture/wmf_protocol.h"

namespace platform::picture {
namespace {

[[noreturn]] void ThrowUnusableAnswer() {
    throw DecodeError("the Windows metafile renderer gave an unusable answer");
}

bool IsUsable(const wmf_protocol::Header& header) {
    return header.magic == wmf_protocol::kMagic && header.width >= 1 && header.height >= 1 &&
           FitsLimit(header.width, header.height);
}

}  // namespace

std::optional<QImage> ReadWmfAnswer(const AnswerReader& read, const SizeAnnounced& announced) {
    wmf_protocol::Header header{};
    if (!read(&header, sizeof header)) return std::nullopt;
    if (!IsUsable(header)) ThrowUnusableAnswer();
    const QSize size(static_cast<int>(header.width), static_cast<int>(header.height));
    if (announced) announced(size);
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    // 32-bit rows have no padding, so the pixels arrive as one block.
    if (!read(image.bits(), static_cast<std::size_t>(image.sizeInBytes()))) return std::nullopt;
    char extra;
    // Success here means there are bytes beyond the announced pixels.
    if (read(&extra, 1)) ThrowUnusableAnswer();
    return image;
}

}  // namespace platform::picture

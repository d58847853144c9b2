#include "platform/picture/client/decoder_answer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/core/failure.h"
#include "platform/core/socket_packet.h"
#include "platform/picture/client/mapping_release.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

using protocol::Kind;
using protocol::Message;
using protocol::PixelFormat;

[[noreturn]] void ThrowUnusable(const std::string& why) {
    throw DecodeError("the picture decoder gave an unusable answer (" + why + ")");
}

constexpr int kRequiredSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

QImage::Format ImageFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb32:
            return QImage::Format_RGB32;
        case PixelFormat::Argb32Premultiplied:
            return QImage::Format_ARGB32_Premultiplied;
    }
    ThrowUnusable("unknown pixel format");
}

// The mapping a QImage borrows, released with the image's last copy.
void Unmap(void* mapping) {
    const auto* region = static_cast<const std::pair<void*, std::size_t>*>(mapping);
    ReleaseMapping(region->first, region->second);
    delete region;
}

}  // namespace

std::optional<DecoderPacket> ReceiveDecoderPacket(int socket) {
    std::optional<SocketPacket> received =
        ReceivePacket(socket, sizeof(Message) + protocol::kMaxReasonBytes, false);
    if (!received) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        ThrowUnusable(ErrnoText(errno));
    }
    DecoderPacket packet;
    if (!received->descriptors.empty())
        packet.descriptor = std::move(received->descriptors.front());
    if (received->closed) return packet;  // the helper closed its end: kind stays 0
    if (received->cutShort) ThrowUnusable("cut short");
    if (received->descriptors.size() > 1) ThrowUnusable("more than one descriptor");
    if (received->bytes.size() < sizeof(Message)) ThrowUnusable("too short");
    std::memcpy(&packet.header, received->bytes.data(), sizeof(Message));
    if (packet.header.magic != protocol::kMagic) ThrowUnusable("not a decoder answer");
    packet.payload = received->bytes.substr(sizeof(Message));
    return packet;
}

QImage PictureFromPacket(DecoderPacket packet, PagesMapped pages) {
    const Message& header = packet.header;
    if (header.kind != Kind::Picture) ThrowUnusable("not a picture");
    if (!packet.descriptor.valid()) ThrowUnusable("no pixels");
    if (!packet.payload.empty()) ThrowUnusable("unexpected bytes");
    if (header.width == 0 || header.height == 0 || !FitsLimit(header.width, header.height))
        ThrowUnusable("impossible size");
    const QImage::Format format = ImageFormat(header.format);
    const std::uint64_t rowBytes = std::uint64_t{header.width} * 4;
    if (header.stride != rowBytes) ThrowUnusable("wrong row length");
    if (header.bytes != rowBytes * header.height) ThrowUnusable("wrong pixel count");

    const int fd = packet.descriptor.get();
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != header.bytes)
        ThrowUnusable("pixels of the wrong size");
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals) ThrowUnusable("pixels not sealed");

    const auto length = static_cast<std::size_t>(header.bytes);
    const int populate = pages == PagesMapped::AllAtOnce ? MAP_POPULATE : 0;
    void* pixels = mmap(nullptr, length, PROT_READ, MAP_SHARED | populate, fd, 0);
    if (pixels == MAP_FAILED) ThrowUnusable(ErrnoText(errno));
    auto region = std::make_unique<std::pair<void*, std::size_t>>(pixels, length);
    // The image reads the sealed pixels in place; anything that would write
    // to it makes its own copy first, since the data is const.
    QImage image(static_cast<const uchar*>(pixels), static_cast<int>(header.width),
                 static_cast<int>(header.height), static_cast<qsizetype>(header.stride), format,
                 Unmap, region.get());
    if (image.isNull()) {
        munmap(pixels, length);
        ThrowUnusable("no image");
    }
    region.release();  // the image's cleanup owns it now
    return image;
}

std::string ReasonFromPacket(const DecoderPacket& packet) {
    if (packet.header.kind != Kind::Failure || packet.descriptor.valid() ||
        packet.header.bytes != packet.payload.size() || packet.payload.empty())
        ThrowUnusable("a failure without its reason");
    std::string reason = packet.payload;
    // Shown in titles and messages: no control characters from the helper.
    std::replace_if(
        reason.begin(), reason.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return reason;
}

}  // namespace platform::picture

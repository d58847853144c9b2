/*
 * Turns a helper's packets into values the job can use: a texture, seam scores or a failure text.
 * ReceiveDecoderPacket takes one packet off the socket and checks its frame; by its kind the
 * caller passes it to one of the three other functions, which check the rest and throw DecodeError
 * on a mismatch. Pixels are not copied: the images read the helper's memfd through one shared
 * mapping, which lasts until the last of them is gone.
 */
#include "platform/picture/client/decoder_answer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/failure.h"
#include "platform/core/socket_packet.h"
#include "platform/picture/client/mapping_release.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/picture_limits.h"
#include "platform/picture/shared/wide_pixels.h"

namespace platform::picture {
namespace {

using protocol::Kind;
using protocol::Message;
using protocol::PixelFormat;
using protocol::Surface;
using protocol::TextureHeader;

// Being noreturn, it can stand at the end of a function that returns a value, as it does after the
// switches below.
[[noreturn]] void ThrowUnusable(const std::string& why) {
    throw DecodeError("the picture decoder gave an unusable answer (" + why + ")");
}

// The pixels are read in place long after the checks, so the file must stay as it is: a shrunken
// file would raise SIGBUS on reading the lost pages, and a written one would change pictures
// already handed out.
constexpr int kRequiredSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

// The format is a number from the packet, so it may match no case; it then drops out of the switch
// and is refused.
QImage::Format ImageFormat(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb32:
            return QImage::Format_RGB32;
        case PixelFormat::Argb32:
            return QImage::Format_ARGB32;
        case PixelFormat::Rgbx32F:
            return QImage::Format_RGBX32FPx4;
        case PixelFormat::Rgba32F:
            return QImage::Format_RGBA32FPx4;
        case PixelFormat::Rgbx64:
            return QImage::Format_RGBX64;
        case PixelFormat::Rgba64:
            return QImage::Format_RGBA64;
    }
    ThrowUnusable("unknown pixel format");
}

LayerKind KindOfLayers(protocol::LayerKind kind) {
    switch (kind) {
        case protocol::LayerKind::None:
            return LayerKind::kNone;
        case protocol::LayerKind::CubeFace:
            return LayerKind::kCubeFace;
        case protocol::LayerKind::ArrayLayer:
            return LayerKind::kArrayLayer;
    }
    ThrowUnusable("unknown kind of layers");
}

// The memfd mapped read-only, unmapped with the last image that reads it.
class PixelMapping {
  public:
    PixelMapping(void* start, std::size_t length) : start_(start), length_(length) {}
    ~PixelMapping() { ReleaseMapping(start_, length_); }
    // A copy would release the same mapping a second time. Sharing goes through shared_ptr
    // instead.
    PixelMapping(const PixelMapping&) = delete;
    PixelMapping& operator=(const PixelMapping&) = delete;

    // Does no range check: offsets must come from a directory that CheckedDirectory has accepted.
    const uchar* at(std::uint64_t offset) const {
        return static_cast<const uchar*>(start_) + offset;
    }

  private:
    void* start_;
    std::size_t length_;
};

// Each image holds the mapping with it.
void ReleaseShare(void* share) { delete static_cast<std::shared_ptr<PixelMapping>*>(share); }

// Rounds up to the next multiple of the alignment and leaves a multiple as it is: if the alignment
// were 64, 100 would give (100 + 63) / 64 * 64 = 128, and 128 would stay 128.
std::uint64_t Aligned(std::uint64_t offset) {
    return (offset + protocol::kSurfaceAlignment - 1) / protocol::kSurfaceAlignment *
           protocol::kSurfaceAlignment;
}

// The directory after a Picture's header, checked against it: as many
// images as levels × layers, each of a known format and its bytes a pixel,
// laid back to back from offset 0 to exactly the memfd's size, all of them
// within the pixel limit together, then the words of the file's format.
std::vector<Surface> CheckedDirectory(const Message& header, const std::string& payload,
                                      TextureHeader& texture) {
    if (payload.size() < sizeof texture) ThrowUnusable("no directory");
    // Copied out rather than read through a cast pointer, since bytes in a string need not be
    // aligned for the struct.
    std::memcpy(&texture, payload.data(), sizeof texture);
    // Also keeps the unsigned subtraction below from wrapping round to a huge directory size.
    if (texture.formatBytes > protocol::kMaxFormatBytes ||
        payload.size() < sizeof texture + texture.formatBytes)
        ThrowUnusable("format too long");
    const std::size_t directoryBytes = payload.size() - sizeof texture - texture.formatBytes;
    // The division drops a remainder, which the multiplication below brings to light: if a Surface
    // took 32 bytes, a directory of 70 would give 2 entries, and 64 is not 70.
    const std::size_t count = directoryBytes / sizeof(Surface);
    // With neither levels nor layers at zero and their product equal to count, there is at least
    // one image, which front() further down relies on. The product is taken in 64 bits so that it
    // can't wrap to a matching number.
    if (texture.levels == 0 || texture.layers == 0 || texture.levels > protocol::kMaxSurfaces ||
        texture.layers > protocol::kMaxSurfaces ||
        std::uint64_t{texture.levels} * texture.layers != count ||
        directoryBytes != count * sizeof(Surface))
        ThrowUnusable("wrong number of images");
    std::vector<Surface> surfaces(count);
    std::memcpy(surfaces.data(), payload.data() + sizeof texture, count * sizeof(Surface));
    std::uint64_t end = 0;
    std::uint64_t pixels = 0;
    for (const Surface& surface : surfaces) {
        if (surface.width == 0 || surface.height == 0 || !FitsLimit(surface.width, surface.height))
            ThrowUnusable("impossible size");
        pixels += std::uint64_t{surface.width} * surface.height;
        // Tested after each image rather than at the end, so the sum stops growing as soon as it
        // passes the limit.
        if (pixels > static_cast<std::uint64_t>(kMaxPixels)) ThrowUnusable("too many pixels");
        const int pixelBytes = TravellingPixelBytes(ImageFormat(surface.format));
        // Rows are packed without padding, so the length must match exactly.
        if (surface.stride != std::uint64_t{surface.width} * std::uint64_t(pixelBytes))
            ThrowUnusable("wrong row length");
        // Each image must start at the first aligned offset after the one before, so images can't
        // overlap and gaps are only padding. A 10 × 3 image at 4 bytes a pixel has rows of 40
        // bytes and ends at 120; with an alignment of 64 the next would have to start at 128.
        if (surface.offset != Aligned(end)) ThrowUnusable("images out of place");
        end = surface.offset + std::uint64_t{surface.stride} * surface.height;
    }
    const Surface& first = surfaces.front();
    if (header.width != first.width || header.height != first.height ||
        header.format != first.format || header.stride != first.stride)
        ThrowUnusable("first image unlike the header");
    // The end of the last image is not rounded up, so no padding may follow it.
    if (header.bytes != end) ThrowUnusable("wrong pixel count");
    return surfaces;
}

}  // namespace

// An empty result means only that no packet is waiting now, which ends the caller's loop until the
// socket turns readable again. Other receive errors throw.
std::optional<DecoderPacket> ReceiveDecoderPacket(int socket) {
    std::optional<SocketPacket> received = ReceivePacket(socket, protocol::kMaxPacketBytes, false);
    if (!received) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
        ThrowUnusable(ErrnoText(errno));
    }
    DecoderPacket packet;
    if (!received->descriptors.empty())
        packet.descriptor = std::move(received->descriptors.front());
    // Returned ahead of the length checks, which an empty packet would fail; readAnswers sends
    // this kind to its default case.
    if (received->closed) return packet;  // the helper closed its end: kind stays 0
    if (received->cutShort) ThrowUnusable("cut short");
    if (received->descriptors.size() > 1) ThrowUnusable("more than one descriptor");
    if (received->bytes.size() < sizeof(Message)) ThrowUnusable("too short");
    std::memcpy(&packet.header, received->bytes.data(), sizeof(Message));
    if (packet.header.magic != protocol::kMagic) ThrowUnusable("not a decoder answer");
    packet.payload = received->bytes.substr(sizeof(Message));
    return packet;
}

// Takes the packet by value, so its descriptor closes on return. The mapping outlives that, as
// mmap keeps its own reference to the file. The images come out in the order of the directory.
DecodedTexture PictureFromPacket(DecoderPacket packet, PagesMapped pages) {
    const Message& header = packet.header;
    if (header.kind != Kind::Picture) ThrowUnusable("not a picture");
    if (!packet.descriptor.valid()) ThrowUnusable("no pixels");
    TextureHeader layout{};
    const std::vector<Surface> surfaces = CheckedDirectory(header, packet.payload, layout);
    DecodedTexture texture;
    texture.levels = static_cast<int>(layout.levels);
    texture.layers = static_cast<int>(layout.layers);
    texture.layerKind = KindOfLayers(layout.layerKind);
    texture.levelsCut = (layout.flags & protocol::kLevelsCut) != 0;
    // A flag not known here is refused rather than ignored.
    if ((layout.flags & ~protocol::kLevelsCut) != 0) ThrowUnusable("unknown flags");
    // Shown in the status bar: printable ASCII only.
    texture.format = packet.payload.substr(packet.payload.size() - layout.formatBytes);
    if (!std::all_of(texture.format.begin(), texture.format.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F; }))
        ThrowUnusable("format unreadable");

    const int fd = packet.descriptor.get();
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != header.bytes)
        ThrowUnusable("pixels of the wrong size");
    const int seals = fcntl(fd, F_GET_SEALS);
    // The sign is tested first because a failed fcntl returns -1, whose bits are all set and would
    // pass the mask test.
    if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals) ThrowUnusable("pixels not sealed");

    const auto length = static_cast<std::size_t>(header.bytes);
    // MAP_POPULATE brings the pages in during the mmap call, which takes longer there but spares
    // the page faults on first reading.
    const int populate = pages == PagesMapped::AllAtOnce ? MAP_POPULATE : 0;
    void* pixels = mmap(nullptr, length, PROT_READ, MAP_SHARED | populate, fd, 0);
    if (pixels == MAP_FAILED) ThrowUnusable(ErrnoText(errno));
    const auto mapping = std::make_shared<PixelMapping>(pixels, length);
    for (const Surface& surface : surfaces) {
        // QImage's cleanup takes a plain pointer, so each image gets its own shared_ptr on the
        // heap, which ReleaseShare deletes. Until release() below, the unique_ptr frees it if
        // something throws.
        auto share = std::make_unique<std::shared_ptr<PixelMapping>>(mapping);
        // The image reads the sealed pixels in place; anything that would
        // write to it makes its own copy first, since the data is const.
        QImage image(mapping->at(surface.offset), static_cast<int>(surface.width),
                     static_cast<int>(surface.height), static_cast<qsizetype>(surface.stride),
                     ImageFormat(surface.format), ReleaseShare, share.get());
        if (image.isNull()) ThrowUnusable("no image");
        share.release();  // the image's cleanup owns it now
        texture.images.push_back(std::move(image));
    }
    return texture;
}

// Seam scores travel in the payload alone, so a descriptor is refused. Width and height are those
// of the picture that was measured, returned even when there are no scores.
PictureSeams SeamsFromPacket(const DecoderPacket& packet) {
    const Message& header = packet.header;
    protocol::SeamAnswer answer{};
    if (header.kind != Kind::Seams || packet.descriptor.valid() || header.bytes != sizeof answer ||
        packet.payload.size() != sizeof answer)
        ThrowUnusable("seams without their scores");
    if (header.width == 0 || header.height == 0 || !FitsLimit(header.width, header.height))
        ThrowUnusable("impossible size");
    std::memcpy(&answer, packet.payload.data(), sizeof answer);
    // scored is a yes or no sent as a number, so only 0 and 1 are accepted.
    if (answer.scored > 1 || answer.reserved != 0) ThrowUnusable("unknown seams");
    PictureSeams seams{QSize(static_cast<int>(header.width), static_cast<int>(header.height)),
                       std::nullopt};
    // Not an error: the seams come back with their size and no scores.
    if (answer.scored == 0) return seams;
    // A score is a ratio of positive amounts.
    for (const double score : {answer.horizontal, answer.vertical})
        if (!std::isfinite(score) || score <= 0) ThrowUnusable("impossible seam score");
    seams.scores = SeamScores{answer.horizontal, answer.vertical};
    return seams;
}

std::string ReasonFromPacket(const DecoderPacket& packet) {
    // An empty text is refused because DecodeJob takes an empty failure for success.
    if (packet.header.kind != Kind::Failure || packet.descriptor.valid() ||
        packet.header.bytes != packet.payload.size() || packet.payload.empty())
        ThrowUnusable("a failure without its reason");
    // Each control character becomes one space, so a line break between two words leaves them
    // apart on one line. Bytes from 0x80 up are kept, so UTF-8 text comes through whole.
    std::string reason = packet.payload;
    // Shown in titles and messages: no control characters from the helper.
    std::replace_if(
        reason.begin(), reason.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return reason;
}

}  // namespace platform::picture

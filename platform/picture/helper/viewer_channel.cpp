#include "platform/picture/helper/viewer_channel.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/core/socket_packet.h"
#include "platform/picture/protocol/decoder_protocol.h"

namespace platform::picture::helper {
namespace {

protocol::Message Header(protocol::Kind kind) {
    protocol::Message message{};
    message.magic = protocol::kMagic;
    message.kind = kind;
    return message;
}

// One packet of `head` and `tail`, with `fd` attached when it is valid.
bool Send(const protocol::Message& head, std::string_view tail = {}, int fd = -1) {
    std::string packet(reinterpret_cast<const char*>(&head), sizeof head);
    packet.append(tail);
    return SendPacket(protocol::kSocketFd, packet, fd);
}

}  // namespace

PictureRequest ReceiveRequest() {
    std::optional<SocketPacket> packet = ReceivePacket(
        protocol::kSocketFd, sizeof(protocol::Message) + protocol::kMaxSuffixBytes, true);
    if (!packet || packet->closed || packet->cutShort || packet->descriptors.size() != 1 ||
        packet->bytes.size() < sizeof(protocol::Message))
        return {};
    protocol::Message request{};
    std::memcpy(&request, packet->bytes.data(), sizeof request);
    const std::string_view suffix = std::string_view(packet->bytes).substr(sizeof request);
    if (request.magic != protocol::kMagic || request.kind != protocol::Kind::Request ||
        request.bytes != suffix.size() ||
        (request.answer != protocol::Answer::Picture && request.answer != protocol::Answer::Seams))
        return {};
    return {std::move(packet->descriptors.front()), std::string(suffix), request.answer};
}

bool DeclareSize(const DeclaredPicture& picture) {
    protocol::Message declared = Header(protocol::Kind::Declared);
    declared.width = static_cast<std::uint32_t>(picture.size.width());
    declared.height = static_cast<std::uint32_t>(picture.size.height());
    declared.bytes = picture.pixels;
    declared.stride = static_cast<std::uint32_t>(picture.pixelBytes);
    if (!Send(declared)) return false;
    const std::optional<SocketPacket> packet =
        ReceivePacket(protocol::kSocketFd, sizeof(protocol::Message), true);
    if (!packet || packet->closed || packet->cutShort || !packet->descriptors.empty() ||
        packet->bytes.size() != sizeof(protocol::Message))
        return false;
    protocol::Message allowed{};
    std::memcpy(&allowed, packet->bytes.data(), sizeof allowed);
    return allowed.magic == protocol::kMagic && allowed.kind == protocol::Kind::Allowed;
}

bool SayFontsWanted() { return Send(Header(protocol::Kind::FontsWanted)); }

bool SendPicture(const SealedPicture& picture) {
    protocol::Message header = Header(protocol::Kind::Picture);
    const protocol::Surface& first = picture.surfaces.front();
    header.width = first.width;
    header.height = first.height;
    header.format = first.format;
    header.stride = first.stride;
    header.bytes = picture.bytes;
    std::string directory(reinterpret_cast<const char*>(&picture.texture), sizeof picture.texture);
    directory.append(reinterpret_cast<const char*>(picture.surfaces.data()),
                     picture.surfaces.size() * sizeof(protocol::Surface));
    directory += picture.format;
    return Send(header, directory, picture.pixels.get());
}

bool SendSeams(QSize size, const std::optional<SeamScores>& scores) {
    protocol::Message header = Header(protocol::Kind::Seams);
    header.width = static_cast<std::uint32_t>(size.width());
    header.height = static_cast<std::uint32_t>(size.height());
    protocol::SeamAnswer answer{};
    if (scores) answer = {scores->horizontal, scores->vertical, 1, 0};
    header.bytes = sizeof answer;
    return Send(header, std::string_view(reinterpret_cast<const char*>(&answer), sizeof answer));
}

bool SendFailure(std::string_view reason) {
    if (reason.size() > protocol::kMaxReasonBytes) {
        reason = reason.substr(0, protocol::kMaxReasonBytes);
        // Cut before a partial UTF-8 sequence, never inside one.
        while (!reason.empty() && (static_cast<unsigned char>(reason.back()) & 0xC0) == 0x80)
            reason.remove_suffix(1);
        if (!reason.empty() && static_cast<unsigned char>(reason.back()) >= 0xC0)
            reason.remove_suffix(1);
    }
    protocol::Message failure = Header(protocol::Kind::Failure);
    failure.bytes = reason.size();
    return Send(failure, reason);
}

}  // namespace platform::picture::helper

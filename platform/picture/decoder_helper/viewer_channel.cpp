#include "platform/picture/decoder_helper/viewer_channel.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/picture/decoder_protocol.h"

namespace platform::decoder_helper {
namespace {

namespace protocol = platform::decoder_protocol;

protocol::Message Header(protocol::Kind kind) {
    protocol::Message message{};
    message.magic = protocol::kMagic;
    message.kind = kind;
    return message;
}

// One packet of `head` and `tail`, with `fd` attached when it is valid.
bool Send(const protocol::Message& head, std::string_view tail = {}, int fd = -1) {
    iovec parts[2] = {{const_cast<protocol::Message*>(&head), sizeof head},
                      {const_cast<char*>(tail.data()), tail.size()}};
    msghdr packet{};
    packet.msg_iov = parts;
    packet.msg_iovlen = tail.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        packet.msg_control = control;
        packet.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&packet);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    }
    for (;;) {
        const ssize_t sent = sendmsg(protocol::kSocketFd, &packet, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return sent == static_cast<ssize_t>(sizeof head + tail.size());
    }
}

// Takes every descriptor a message carried, so that none stays open unseen;
// the one wanted is returned only when it came alone.
UniqueFd TakeDescriptors(msghdr& packet) {
    UniqueFd only;
    int count = 0;
    bool foreign = false;
    for (cmsghdr* part = CMSG_FIRSTHDR(&packet); part; part = CMSG_NXTHDR(&packet, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS) {
            foreign = true;
            continue;
        }
        const std::size_t fds = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < fds; ++i, ++count) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof fd);
            UniqueFd taken(fd);
            if (count == 0) only = std::move(taken);
        }
    }
    return count == 1 && !foreign ? std::move(only) : UniqueFd();
}

}  // namespace

UniqueFd ReceiveRequest() {
    protocol::Message request{};
    char extra = 0;  // a longer packet is refused, not cut short unseen
    iovec parts[2] = {{&request, sizeof request}, {&extra, 1}};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr packet{};
    packet.msg_iov = parts;
    packet.msg_iovlen = 2;
    packet.msg_control = control;
    packet.msg_controllen = sizeof control;
    ssize_t got = -1;
    do got = recvmsg(protocol::kSocketFd, &packet, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got < 0) return UniqueFd();
    UniqueFd file = TakeDescriptors(packet);
    const bool wellFormed = got == static_cast<ssize_t>(sizeof request) &&
                            (packet.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 &&
                            request.magic == protocol::kMagic &&
                            request.kind == protocol::Kind::Request;
    return wellFormed ? std::move(file) : UniqueFd();
}

bool SendDeclared(QSize size) {
    protocol::Message declared = Header(protocol::Kind::Declared);
    declared.width = static_cast<std::uint32_t>(size.width());
    declared.height = static_cast<std::uint32_t>(size.height());
    return Send(declared);
}

bool SendPicture(const QImage& image, const UniqueFd& pixels) {
    protocol::Message picture = Header(protocol::Kind::Picture);
    picture.width = static_cast<std::uint32_t>(image.width());
    picture.height = static_cast<std::uint32_t>(image.height());
    picture.format = image.format() == QImage::Format_RGB32
                         ? protocol::PixelFormat::Rgb32
                         : protocol::PixelFormat::Argb32Premultiplied;
    picture.stride = static_cast<std::uint32_t>(image.bytesPerLine());
    picture.bytes = static_cast<std::uint64_t>(image.sizeInBytes());
    return Send(picture, {}, pixels.get());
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

}  // namespace platform::decoder_helper

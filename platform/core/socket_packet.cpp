#include "platform/core/socket_packet.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kMostDescriptors = 2;

}  // namespace

bool SendPacket(int socket, std::string_view bytes, std::span<const int> descriptors) {
    if (descriptors.size() > kMostDescriptors) return false;
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
    msghdr packet{};
    packet.msg_iov = &part;
    packet.msg_iovlen = 1;
    if (!descriptors.empty()) {
        packet.msg_control = control;
        packet.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
        cmsghdr* rights = CMSG_FIRSTHDR(&packet);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
        std::memcpy(CMSG_DATA(rights), descriptors.data(), sizeof(int) * descriptors.size());
    }
    for (;;) {
        const ssize_t sent = sendmsg(socket, &packet, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        return sent == static_cast<ssize_t>(bytes.size());
    }
}

bool SendPacket(int socket, std::string_view bytes, int descriptor) {
    const int descriptors[] = {descriptor};
    return SendPacket(socket, bytes,
                      descriptor >= 0 ? std::span<const int>(descriptors) : std::span<const int>());
}

std::optional<SocketPacket> ReceivePacket(int socket, std::size_t mostBytes, bool wait) {
    SocketPacket packet;
    // One byte more than asked for tells a longer packet from one that fits.
    packet.bytes.resize(mostBytes + 1);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
    iovec part{packet.bytes.data(), packet.bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got;
    do {
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return std::nullopt;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(item) + i * sizeof(int), sizeof fd);
            packet.descriptors.emplace_back(fd);
        }
    }
    packet.closed = got == 0 && packet.descriptors.empty();
    packet.cutShort = static_cast<std::size_t>(got) > mostBytes ||
                      (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    packet.bytes.resize(std::min(static_cast<std::size_t>(got), mostBytes));
    return packet;
}

}  // namespace platform

#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/unique_fd.h"

namespace platform {

// One packet of a SOCK_SEQPACKET socket: its bytes and the descriptors that
// came with it (SCM_RIGHTS), all owned, so that none stays open unseen.
struct SocketPacket {
    std::string bytes;
    std::vector<UniqueFd> descriptors;
    // The packet was longer than asked for, or its control data was cut.
    bool cutShort = false;
    // No packet came: the other end closed the socket.
    bool closed = false;
};

// Sends `bytes` as one packet with `descriptors` attached (two at most),
// without raising SIGPIPE at a closed end; true when all of it went.
bool SendPacket(int socket, std::string_view bytes, std::span<const int> descriptors);
// The same with one descriptor attached, or none when it is negative.
bool SendPacket(int socket, std::string_view bytes, int descriptor = -1);

// Receives one packet of up to `mostBytes`, waiting for it or not. Empty when
// none is waiting, or on an error (errno tells which).
std::optional<SocketPacket> ReceivePacket(int socket, std::size_t mostBytes, bool wait);

}  // namespace platform

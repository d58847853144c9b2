#include "tests/platform/picture/decoder_run.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/socket_packet.h"

namespace picturetest {
namespace {

namespace protocol = platform::decoder_protocol;

pid_t Spawn(const std::string& helper, int socket) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // dup2 onto itself would keep close-on-exec set.
    if (socket == protocol::kSocketFd ? fcntl(socket, F_SETFD, 0) != 0
                                      : dup2(socket, protocol::kSocketFd) < 0)
        _exit(126);
    execl(helper.c_str(), helper.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

bool SendRequest(int socket, int file, const std::optional<std::string>& raw) {
    protocol::Message request{};
    request.magic = protocol::kMagic;
    request.kind = protocol::Kind::Request;
    const std::string bytes =
        raw ? *raw : std::string(reinterpret_cast<const char*>(&request), sizeof request);
    return platform::SendPacket(socket, bytes, file);
}

// One packet; false at the end of the conversation.
bool Receive(int socket, DecoderAnswer& answer) {
    std::optional<platform::SocketPacket> packet = platform::ReceivePacket(
        socket, sizeof(protocol::Message) + protocol::kMaxReasonBytes, true);
    if (!packet || packet->bytes.size() < sizeof(protocol::Message)) return false;
    protocol::Message message{};
    std::memcpy(&message, packet->bytes.data(), sizeof message);
    if (!packet->descriptors.empty()) answer.pixels = std::move(packet->descriptors.front());
    if (message.kind == protocol::Kind::Declared) {
        answer.declared = message;
    } else {
        answer.final = message;
        answer.reason = packet->bytes.substr(sizeof message);
    }
    return true;
}

}  // namespace

DecoderAnswer RunDecoder(const std::string& helper, int file,
                         const std::optional<std::string>& rawRequest) {
    DecoderAnswer answer;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return answer;
    const platform::UniqueFd ours(ends[0]);
    platform::UniqueFd theirs(ends[1]);
    const pid_t pid = Spawn(helper, theirs.get());
    theirs.close();
    if (SendRequest(ours.get(), file, rawRequest))
        while (Receive(ours.get(), answer)) {
        }
    while (waitpid(pid, &answer.status, 0) < 0 && errno == EINTR) {
    }
    return answer;
}

}  // namespace picturetest

#include "tests/platform/picture/decoder_run.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    iovec part =
        raw ? iovec{const_cast<char*>(raw->data()), raw->size()} : iovec{&request, sizeof request};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr packet{};
    packet.msg_iov = &part;
    packet.msg_iovlen = 1;
    if (file >= 0) {
        packet.msg_control = control;
        packet.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&packet);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &file, sizeof file);
    }
    return sendmsg(socket, &packet, MSG_NOSIGNAL) >= 0;
}

// One packet; false at the end of the conversation.
bool Receive(int socket, DecoderAnswer& answer) {
    char data[sizeof(protocol::Message) + protocol::kMaxReasonBytes + 1];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec part{data, sizeof data};
    msghdr packet{};
    packet.msg_iov = &part;
    packet.msg_iovlen = 1;
    packet.msg_control = control;
    packet.msg_controllen = sizeof control;
    ssize_t got = -1;
    do got = recvmsg(socket, &packet, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(sizeof(protocol::Message))) return false;
    protocol::Message message{};
    std::memcpy(&message, data, sizeof message);
    if (cmsghdr* rights = CMSG_FIRSTHDR(&packet); rights && rights->cmsg_type == SCM_RIGHTS) {
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(rights), sizeof fd);
        answer.pixels = platform::UniqueFd(fd);
    }
    if (message.kind == protocol::Kind::Declared) {
        answer.declared = message;
    } else {
        answer.final = message;
        answer.reason.assign(data + sizeof message, static_cast<std::size_t>(got) - sizeof message);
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

#include "platform/picture/decoder_helper/fork_server.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/core/socket_packet.h"
#include "platform/picture/decoder_protocol.h"

namespace platform::decoder_helper {
namespace {

namespace protocol = platform::decoder_protocol;

// A fork copies only the calling thread: any other's locks would stay held in
// the copy for good.
bool SingleThreaded() {
    DIR* const tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    int count = 0;
    while (const dirent* task = readdir(tasks)) count += task->d_name[0] != '.';
    closedir(tasks);
    return count == 1;
}

// A copy of this process whose parent is this one's parent. glibc has no
// wrapper for this clone; in a single-threaded process it is a fork but for
// the parent, and glibc's record of the thread's ID keeps the server's, which
// the helper never uses (glibc asks the kernel when a thread signals itself).
pid_t ForkForViewer() {
    return static_cast<pid_t>(
        syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr));
}

// The socket of the next Start; none when the viewer closed its end, an
// invalid one when the message was anything else.
std::optional<UniqueFd> ReceiveStart() {
    for (;;) {
        std::optional<SocketPacket> packet =
            ReceivePacket(protocol::kSocketFd, sizeof(protocol::Message), true);
        if (!packet && errno == EINTR) continue;
        if (!packet || packet->closed) return std::nullopt;
        protocol::Message start{};
        if (packet->cutShort || packet->descriptors.size() != 1 ||
            packet->bytes.size() != sizeof start)
            return UniqueFd();
        std::memcpy(&start, packet->bytes.data(), sizeof start);
        if (start.magic != protocol::kMagic || start.kind != protocol::Kind::Start)
            return UniqueFd();
        return std::move(packet->descriptors.front());
    }
}

[[noreturn]] void BecomeHelper(int socket, int (*helper)()) {
    // The helper's socket takes the server's place: nothing of the server's
    // conversation stays within the helper's reach.
    if (dup2(socket, protocol::kSocketFd) != protocol::kSocketFd) _exit(kBadStart);
    close(socket);
    setpgid(0, 0);
    protocol::Message ready{};
    ready.magic = protocol::kMagic;
    ready.kind = protocol::Kind::Ready;
    ready.bytes = static_cast<std::uint64_t>(getpid());
    if (!SendPacket(protocol::kSocketFd,
                    std::string_view(reinterpret_cast<const char*>(&ready), sizeof ready)))
        _exit(kHelperFoundNoViewer);
    // No destructors of the server's statics: the helper owns none of them.
    _exit(helper());
}

}  // namespace

int ServeHelpers(int (*helper)()) {
    if (!SingleThreaded()) return kThreadsRunning;
    for (;;) {
        std::optional<UniqueFd> socket = ReceiveStart();
        if (!socket) return kViewerDone;
        if (!socket->valid()) return kBadStart;
        // A failed fork closes the helper's socket unanswered, which tells
        // the viewer.
        if (ForkForViewer() == 0) BecomeHelper(socket->get(), helper);
    }
}

}  // namespace platform::decoder_helper

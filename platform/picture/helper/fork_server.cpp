#include "platform/picture/helper/fork_server.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/socket_packet.h"
#include "platform/picture/protocol/decoder_protocol.h"

namespace platform::picture::helper {
namespace {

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

// A helper's start: its socket and what it is asked.
struct HelperStart {
    UniqueFd socket;
    HelperOrders orders;
};

// The next Start; none when the viewer closed its end, one without a valid
// socket when the message was anything else.
std::optional<HelperStart> ReceiveStart() {
    for (;;) {
        std::optional<SocketPacket> packet =
            ReceivePacket(protocol::kSocketFd, sizeof(protocol::Message), true);
        if (!packet && errno == EINTR) continue;
        if (!packet || packet->closed) return std::nullopt;
        protocol::Message start{};
        if (packet->cutShort || packet->descriptors.size() != 1 ||
            packet->bytes.size() != sizeof start)
            return HelperStart();
        std::memcpy(&start, packet->bytes.data(), sizeof start);
        if (start.magic != protocol::kMagic || start.kind != protocol::Kind::Start ||
            (start.prepare != protocol::Preparation::None &&
             start.prepare != protocol::Preparation::MetafileFonts))
            return HelperStart();
        return HelperStart{std::move(packet->descriptors.front()),
                           {start.threads, start.prepare == protocol::Preparation::MetafileFonts}};
    }
}

[[noreturn]] void BecomeHelper(HelperStart start, int (*helper)(const HelperOrders&)) {
    // The helper's socket takes the server's place: nothing of the server's
    // conversation stays within the helper's reach.
    if (dup2(start.socket.get(), protocol::kSocketFd) != protocol::kSocketFd) _exit(kBadStart);
    start.socket.close();
    setpgid(0, 0);
    // No destructors of the server's statics: the helper owns none of them.
    _exit(helper(start.orders));
}

}  // namespace

bool SayReady() {
    protocol::Message ready{};
    ready.magic = protocol::kMagic;
    ready.kind = protocol::Kind::Ready;
    ready.bytes = static_cast<std::uint64_t>(getpid());
    return SendPacket(protocol::kSocketFd,
                      std::string_view(reinterpret_cast<const char*>(&ready), sizeof ready));
}

int ServeHelpers(int (*helper)(const HelperOrders& orders)) {
    if (!SingleThreaded()) return kThreadsRunning;
    for (;;) {
        std::optional<HelperStart> start = ReceiveStart();
        if (!start) return kViewerDone;
        if (!start->socket.valid()) return kBadStart;
        // A failed fork closes the helper's socket unanswered, which tells
        // the viewer.
        if (ForkForViewer() == 0) BecomeHelper(std::move(*start), helper);
    }
}

}  // namespace platform::picture::helper

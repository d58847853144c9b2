#include "platform/picture/client/decoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/failure.h"
#include "platform/core/socket_packet.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/shared/decode_error.h"

extern char** environ;

namespace platform::picture {
namespace {

[[noreturn]] void ThrowStartFailure(int error) {
    throw DecoderStartError::Because(ErrnoText(error));
}

// Through syscall(): Debian 12's <sys/pidfd.h> lacks C linkage for C++.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// How long ending a helper not yet started waits for the server to fork it.
constexpr int kReadyWaitMilliseconds = 2000;

using protocol::Kind;
using protocol::Message;

// Sets `resource` of `pid` to `value`, hard and soft alike, unless it is
// lower already: a hard limit raised takes CAP_SYS_RESOURCE, and a soft one
// below the hard would leave room for the process to raise it itself.
bool LowerLimit(pid_t pid, __rlimit_resource resource, rlim_t value) {
    rlimit limit{};
    if (prlimit(pid, resource, nullptr, &limit) != 0) return false;
    limit.rlim_cur = limit.rlim_max = std::min(value, limit.rlim_max);
    return prlimit(pid, resource, &limit, nullptr) == 0;
}

// Whole CPU seconds `pid` has used, all its threads together, rounded up.
std::optional<rlim_t> CpuSecondsUsed(pid_t pid) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
        return std::nullopt;
    return static_cast<rlim_t>(used.tv_sec) + (used.tv_nsec > 0 ? 1 : 0);
}

// AddressSanitizer reserves terabytes of address space for its shadow as a
// program starts, so the helpers of a build made with it (the asan-ubsan
// preset) can run under no address-space limit; their CPU limit, deadline and
// sandbox still hold.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// posix_spawn's file actions and attributes, released whatever happens.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::unique_ptr<DecoderProcess> DecoderProcess::Spawn(const BytePath& program, rlim_t memoryBytes,
                                                      int cpuSeconds) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) ThrowStartFailure(errno);
    UniqueFd viewerEnd(ends[0]);
    const UniqueFd programEnd(ends[1]);

    SpawnSetup setup;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, programEnd.get(), protocol::kSocketFd);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, protocol::kSocketFd + 1);
    // A group of its own, away from the terminal's signals to the viewer's;
    // the viewer's blocked and handled signals are not passed on.
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ);
    if (error != 0) ThrowStartFailure(error);
    std::unique_ptr<DecoderProcess> process(new DecoderProcess(pid, std::move(viewerEnd)));
    // The program reads nothing of a picture before its first request, which
    // comes only after these limits are in force.
    if (!process->pidFd_.valid() || !process->limitMemory(memoryBytes) ||
        !process->limitCpuTime(cpuSeconds) || !LowerLimit(pid, RLIMIT_CORE, 0)) {
        const int failure = errno;
        process->end();
        ThrowStartFailure(failure);
    }
    return process;
}

DecoderProcess::DecoderProcess(pid_t pid, UniqueFd socket)
    : pid_(pid), starter_(getpid()), socket_(std::move(socket)), pidFd_(OpenPidFd(pid)) {}

DecoderProcess::DecoderProcess(UniqueFd socket)
    : starter_(getpid()), socket_(std::move(socket)), forked_(true) {}

DecoderProcess::~DecoderProcess() { end(); }

bool DecoderProcess::readReady() {
    if (started()) return true;
    std::optional<SocketPacket> packet = ReceivePacket(socket_.get(), sizeof(Message), false);
    if (!packet) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        ThrowStartFailure(errno);
    }
    if (packet->closed) throw DecoderStartError::Because("it ended before it was ready");
    Message ready{};
    if (!packet->cutShort && packet->descriptors.empty() && packet->bytes.size() == sizeof ready)
        std::memcpy(&ready, packet->bytes.data(), sizeof ready);
    if (ready.magic != protocol::kMagic || ready.kind != Kind::Ready || ready.bytes == 0 ||
        ready.bytes > std::uint64_t{std::numeric_limits<pid_t>::max()} ||
        !adopt(static_cast<pid_t>(ready.bytes)))
        throw DecodeError("the picture decoder gave an unusable answer (start)");
    return true;
}

bool DecoderProcess::adopt(pid_t pid) {
    UniqueFd pidFd(OpenPidFd(pid));
    // Only a child of this process is taken at its word: never one this
    // process may not reap and kill.
    siginfo_t state{};
    if (!pidFd.valid() || waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidFd.get()),
                                 &state, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false;
    pid_ = pid;
    pidFd_ = std::move(pidFd);
    // The helper moves itself too; whichever comes first, the group exists
    // before anything can signal it.
    setpgid(pid, pid);
    return true;
}

bool DecoderProcess::hasEnded() const {
    pollfd watched{started() ? pidFd_.get() : socket_.get(), POLLIN, 0};
    return poll(&watched, 1, 0) > 0 && (started() || (watched.revents & POLLHUP) != 0);
}

bool DecoderProcess::limitMemory(rlim_t bytes) {
    return started() && !reaped_ && (!kAddressSpaceLimited || LowerLimit(pid_, RLIMIT_AS, bytes));
}

bool DecoderProcess::limitCpuTime(int seconds) {
    if (!started() || reaped_) return false;
    const std::optional<rlim_t> used = CpuSecondsUsed(pid_);
    return used && LowerLimit(pid_, RLIMIT_CPU, *used + static_cast<rlim_t>(seconds));
}

bool DecoderProcess::startedHere() const { return starter_ == getpid(); }

void DecoderProcess::kill() {
    if (!started() || reaped_ || !startedHere()) return;
    // The server's group holds each helper it forks for a moment, until the
    // helper moves to a group of its own: those end through their own Ready,
    // never with the server.
    if (forked_) ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
}

bool DecoderProcess::reapIfEnded() {
    if (!reaped_ && !started() && startedHere()) {
        // Not forked yet, or its Ready not read: kept until it says Ready (to
        // be killed and reaped) or its socket closes unanswered.
        try {
            if (!readReady()) return false;
        } catch (const DecodeError&) {
        }
        kill();
    }
    if (reaped_ || !started() || !startedHere()) {
        end();
        return true;
    }
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
    reaped_ = true;
    socket_.close();
    pidFd_.close();
    return true;
}

int DecoderProcess::end() {
    if (reaped_) return status_;
    if (!started() && startedHere()) {
        // A helper the server may fork still: wait for its Ready (or for
        // the socket to close unanswered), so that no child goes unreaped.
        pollfd watched{socket_.get(), POLLIN, 0};
        while (poll(&watched, 1, kReadyWaitMilliseconds) > 0) {
            try {
                if (readReady()) break;
            } catch (const DecodeError&) {
                break;
            }
        }
    }
    if (started() && startedHere()) {
        kill();
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
    reaped_ = true;
    socket_.close();
    pidFd_.close();
    return status_;
}

namespace {

// How often the dismissed are looked at while any is left: a killed helper
// is gone within milliseconds, and none should linger as a zombie.
constexpr int kReapLookMilliseconds = 25;

std::vector<std::unique_ptr<DecoderProcess>>& Dismissed() {
    static std::vector<std::unique_ptr<DecoderProcess>> dismissed;
    return dismissed;
}

bool reapLookPending = false;

}  // namespace

void DecoderProcess::Dismiss(std::unique_ptr<DecoderProcess> process) {
    process->kill();
    Dismissed().push_back(std::move(process));
    ReapEndedDismissed();
}

void DecoderProcess::ReapEndedDismissed() {
    std::erase_if(Dismissed(), [](const auto& ended) { return ended->reapIfEnded(); });
    QCoreApplication* const application = QCoreApplication::instance();
    if (Dismissed().empty() || !application || reapLookPending) return;
    reapLookPending = true;
    QTimer::singleShot(kReapLookMilliseconds, application, [] {
        reapLookPending = false;
        ReapEndedDismissed();
    });
}

void DecoderProcess::ReapDismissed() { Dismissed().clear(); }

}  // namespace platform::picture

#include "platform/picture/decoder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/failure.h"
#include "platform/picture/decode_error.h"
#include "platform/picture/decoder_protocol.h"

extern char** environ;

namespace platform::picture {
namespace {

[[noreturn]] void ThrowStartFailure(int error) {
    throw DecodeError("the picture decoder could not be started: " + ErrnoText(error));
}

// Through syscall(): Debian 12's <sys/pidfd.h> lacks C linkage for C++.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool SetLimit(pid_t pid, __rlimit_resource resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return prlimit(pid, resource, &limit, nullptr) == 0;
}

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

DecoderProcess::DecoderProcess(const BytePath& program, rlim_t memoryBytes,
                               rlim_t memoryCeilingBytes)
    : starter_(getpid()), memoryCeilingBytes_(memoryCeilingBytes) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) ThrowStartFailure(errno);
    socket_ = UniqueFd(ends[0]);
    const UniqueFd helperEnd(ends[1]);

    SpawnSetup setup;
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, helperEnd.get(), decoder_protocol::kSocketFd);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, decoder_protocol::kSocketFd + 1);
    // A group of its own, so whatever it might start dies with it; the
    // viewer's blocked and handled signals are not passed on.
    posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int error =
        posix_spawn(&pid_, program.c_str(), &setup.actions, &setup.attributes, argv, environ);
    if (error != 0) ThrowStartFailure(error);
    pidFd_ = UniqueFd(OpenPidFd(pid_));
    // The helper reads nothing of a picture before its first request, which
    // comes only after these limits are in force.
    if (!pidFd_.valid() ||
        !SetLimit(pid_, RLIMIT_AS, std::min(memoryBytes, memoryCeilingBytes), memoryCeilingBytes) ||
        !SetLimit(pid_, RLIMIT_CORE, 0, 0)) {
        const int failure = errno;
        end();
        ThrowStartFailure(failure);
    }
}

DecoderProcess::~DecoderProcess() { end(); }

bool DecoderProcess::allowMemory(rlim_t bytes) {
    return !reaped_ &&
           SetLimit(pid_, RLIMIT_AS, std::min(bytes, memoryCeilingBytes_), memoryCeilingBytes_);
}

bool DecoderProcess::startedHere() const { return starter_ == getpid(); }

int DecoderProcess::end() {
    if (reaped_ || pid_ <= 0) return status_;
    if (startedHere()) {
        kill(-pid_, SIGKILL);
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
    reaped_ = true;
    socket_.close();
    pidFd_.close();
    return status_;
}

}  // namespace platform::picture

#include "platform/picture/limited_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/core/failure.h"
#include "platform/picture/decode_error.h"

extern char** environ;

namespace platform::picture {
namespace {

[[noreturn]] void ThrowStartFailure(int error) {
    throw DecodeError("the Windows metafile renderer could not be started: " + ErrnoText(error));
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void BecomeProgram(const char* program, int input, int output, int discard,
                                const ChildLimits& limits, const sigset_t& noSignals) {
    const rlimit memory{limits.addressSpaceBytes.start, limits.addressSpaceBytes.ceiling};
    const rlimit cpu{limits.cpuSeconds.start, limits.cpuSeconds.ceiling};
    const rlimit noCore{0, 0};
    char* const argv[] = {const_cast<char*>(program), nullptr};
    if (setpgid(0, 0) == 0 && setrlimit(RLIMIT_AS, &memory) == 0 &&
        setrlimit(RLIMIT_CPU, &cpu) == 0 && setrlimit(RLIMIT_CORE, &noCore) == 0 &&
        sigprocmask(SIG_SETMASK, &noSignals, nullptr) == 0 && dup2(input, STDIN_FILENO) >= 0 &&
        dup2(output, STDOUT_FILENO) >= 0 && dup2(discard, STDERR_FILENO) >= 0 &&
        close_range(3, UINT_MAX, 0) == 0)
        execve(program, argv, environ);
    _exit(127);
}

// Through syscall(): Debian 12's <sys/pidfd.h> lacks C linkage for C++.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int Remaining(LimitedChild::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - LimitedChild::Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), INT_MAX));
}

}  // namespace

LimitedChild::LimitedChild(const BytePath& program, int standardInput, ChildLimits limits) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) ThrowStartFailure(errno);
    output_ = UniqueFd(pipeEnds[0]);
    const UniqueFd childOutput(pipeEnds[1]);
    const UniqueFd discard(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!discard.valid()) ThrowStartFailure(errno);
    sigset_t noSignals;
    sigemptyset(&noSignals);

    pid_ = fork();
    if (pid_ < 0) ThrowStartFailure(errno);
    if (pid_ == 0)
        BecomeProgram(program.c_str(), standardInput, childOutput.get(), discard.get(), limits,
                      noSignals);
    setpgid(pid_, pid_);  // also here, so the group exists before we might kill it
    pidFd_ = UniqueFd(OpenPidFd(pid_));
    if (!pidFd_.valid()) {
        const int error = errno;
        reap();
        ThrowStartFailure(error);
    }
}

LimitedChild::~LimitedChild() {
    if (!status_) reap();
}

void LimitedChild::reap() {
    // The group may hold programs the helper started; none may outlive it.
    kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
}

void LimitedChild::awaitReadable(int fd, Clock::time_point deadline) {
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        const int ready = poll(&entry, 1, Remaining(deadline));
        if (ready > 0) return;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) throw DecodeError("damaged Windows metafile (rendering took too long)");
        throw DecodeError("the Windows metafile renderer failed: " + ErrnoText(errno));
    }
}

bool LimitedChild::readExactly(void* into, std::size_t size, Clock::time_point deadline) {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        awaitReadable(output_.get(), deadline);
        const ssize_t got = read(output_.get(), bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool LimitedChild::outputEnded(Clock::time_point deadline) {
    char extra;
    return !readExactly(&extra, 1, deadline);
}

int LimitedChild::wait(Clock::time_point deadline) {
    if (!status_) {
        awaitReadable(pidFd_.get(), deadline);
        reap();
    }
    return *status_;
}

}  // namespace platform::picture

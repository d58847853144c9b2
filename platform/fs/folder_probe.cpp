#include "platform/fs/folder_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "platform/core/failure.h"
#include "platform/core/unique_fd.h"

namespace platform {
namespace {

// How long a quick answer may take before `whileWaiting` starts running.
constexpr std::chrono::milliseconds kPatience{50};
constexpr std::chrono::milliseconds kPollStep{15};

// Runs in the forked child of a threaded program: raw system calls only, no
// allocation, no locks. Answers 0 or the errno of the first failing call.
[[noreturn]] void ReadFolderAndAnswer(const char* folder, int answerFd) {
    int error = 0;
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    } else {
        alignas(8) char entries[4096];
        if (syscall(SYS_getdents64, fd, entries, sizeof entries) < 0) error = errno;
    }
    while (write(answerFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(0);
}

// The reading child. One that has not answered when this goes away is
// killed; as a child stuck in the kernel dies only once its call returns, a
// thread of its own waits for it then, so it never lingers as a zombie.
class ProbeChild {
  public:
    explicit ProbeChild(pid_t pid) : pid_(pid) {}
    ~ProbeChild() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        std::thread([pid = pid_] { Reap(pid); }).detach();
    }
    ProbeChild(const ProbeChild&) = delete;
    ProbeChild& operator=(const ProbeChild&) = delete;

    // The child has answered: it is ending by itself.
    void reap() { Reap(std::exchange(pid_, -1)); }

  private:
    static void Reap(pid_t pid) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    pid_t pid_;
};

std::string SecondsText(std::chrono::milliseconds span) {
    const long long tenths = (span.count() + 50) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + tenths % 10);
    }
    return text;
}

[[noreturn]] void FolderFailure(const BytePath& folder, const std::string& reason) {
    throw Failure("Cannot read the folder \"" + folder + "\": " + reason);
}

}  // namespace

void ProbeFolder(const BytePath& folder, std::chrono::milliseconds timeout,
                 const std::function<void()>& whileWaiting) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) FolderFailure(folder, ErrnoText(errno));
    UniqueFd answer(ends[0]);
    UniqueFd answerWriter(ends[1]);
    const pid_t pid = fork();
    if (pid < 0) FolderFailure(folder, ErrnoText(errno));
    if (pid == 0) ReadFolderAndAnswer(folder.c_str(), answerWriter.get());
    ProbeChild child(pid);
    answerWriter.close();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            FolderFailure(folder, "it gave no answer within " + SecondsText(timeout) +
                                      " s (a network share that is down?)");
        pollfd ready{answer.get(), POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(std::min(left, kPollStep).count()));
        if (polled > 0) break;
        if (polled < 0 && errno != EINTR) FolderFailure(folder, ErrnoText(errno));
        if (Clock::now() - start >= kPatience) whileWaiting();
    }
    int error = 0;
    const ssize_t got = read(answer.get(), &error, sizeof error);
    child.reap();
    if (got != static_cast<ssize_t>(sizeof error))
        FolderFailure(folder, "the process reading it ended without an answer");
    if (error != 0) FolderFailure(folder, ErrnoText(error));
}

}  // namespace platform

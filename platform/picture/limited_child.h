#pragma once

#include <sys/resource.h>

#include <chrono>
#include <optional>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

namespace platform::picture {

// Each limit as the child starts with it, and the ceiling up to which the
// child may raise it itself.
struct ResourceLimit {
    rlim_t start;
    rlim_t ceiling;
};

struct ChildLimits {
    ResourceLimit addressSpaceBytes;
    ResourceLimit cpuSeconds;  // the child gets SIGXCPU at the start limit
};

// A helper program run under resource limits, in its own process group, with
// a given standard input and its standard output on a pipe we read (its
// standard error goes nowhere). The group is killed and the child reaped when
// this object goes away, whatever happened before. Throws DecodeError when the
// program cannot be started.
class LimitedChild {
  public:
    using Clock = std::chrono::steady_clock;

    LimitedChild(const BytePath& program, int standardInput, ChildLimits limits);
    ~LimitedChild();
    LimitedChild(const LimitedChild&) = delete;
    LimitedChild& operator=(const LimitedChild&) = delete;

    // Reads exactly size bytes of the child's output. False when the output
    // ends first; throws DecodeError at the deadline.
    bool readExactly(void* into, std::size_t size, Clock::time_point deadline);
    // True when the output has ended with nothing more to read.
    bool outputEnded(Clock::time_point deadline);
    // The child's wait status once it has ended; throws DecodeError at the deadline.
    int wait(Clock::time_point deadline);

  private:
    void awaitReadable(int fd, Clock::time_point deadline);
    void reap();

    pid_t pid_ = -1;
    UniqueFd pidFd_;
    UniqueFd output_;
    std::optional<int> status_;
};

}  // namespace platform::picture

#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

// A failed platform operation. It travels up to the handler that called the
// operation, which traps it or lets the event guard report it.
class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure of a file or folder: the message names it, `reason` alone says why
// ("Permission denied"), for reports that name the path their own way.
class PathFailure : public Failure {
  public:
    PathFailure(const std::string& message, std::string reason)
        : Failure(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// The reason an OS call failed, as the system words it (strerror of errno).
std::string ErrnoText(int error);

}  // namespace platform

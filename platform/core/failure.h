#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A failed platform operation. It travels up to the handler that called the
// operation, which traps it or lets the event guard report it.
class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The reason an OS call failed, as the system words it (strerror of errno).
std::string ErrnoText(int error);

}  // namespace platform

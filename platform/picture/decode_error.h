#pragma once

#include <stdexcept>
#include <string>

namespace platform::picture {

// Why a picture's bytes could not be turned into pixels, worded for the user
// ("damaged: ...", "too large: ..."). The loader adds the file's name.
class DecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the user is told when the picture's memory cannot be had.
inline constexpr char kOutOfMemoryReason[] = "too large for the memory available";

[[noreturn]] inline void ThrowDamaged(const std::string& detail) {
    throw DecodeError("damaged (" + detail + ")");
}

}  // namespace platform::picture

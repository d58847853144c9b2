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

// The decoder program, beside the program or under libexec/mosaivo.
inline constexpr char kDecoderProgramName[] = "mosaivo-decoder";

// The decoder program itself could not be started (missing, not runnable,
// ended before it was ready): not this picture's fault, and every other
// picture fails alike until it is mended.
class DecoderStartError : public DecodeError {
  public:
    using DecodeError::DecodeError;
    static DecoderStartError Because(const std::string& why) {
        return DecoderStartError(std::string("the picture decoder ") + kDecoderProgramName +
                                 " could not be started: " + why);
    }
};

// What the user is told when the picture's memory cannot be had.
inline constexpr char kOutOfMemoryReason[] = "too large for the memory available";

[[noreturn]] inline void ThrowDamaged(const std::string& detail) {
    throw DecodeError("damaged (" + detail + ")");
}

}  // namespace platform::picture

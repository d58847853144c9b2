#pragma once

#include <memory>

#include "platform/core/byte_path.h"
#include "platform/picture/decode_job.h"
#include "platform/picture/picture_file.h"

namespace platform::picture {

// Starts decoding an opened picture file in a helper. A helper is kept
// started ahead, its codecs already loaded, and taken here; the next one is
// started at once. Throws DecodeError when no helper can be started.
std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file);

// Stops the helper kept waiting (the program is ending).
void StopSpareDecoder();

// Tests run other helper programs (ones that crash, hang or lie) in place of
// the real one, for the scope of this object; the spare is replaced too.
class ScopedDecoderProgram {
  public:
    explicit ScopedDecoderProgram(BytePath program);
    ~ScopedDecoderProgram();
    ScopedDecoderProgram(const ScopedDecoderProgram&) = delete;
    ScopedDecoderProgram& operator=(const ScopedDecoderProgram&) = delete;

  private:
    BytePath previous_;
};

}  // namespace platform::picture

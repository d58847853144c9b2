#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/core/byte_path.h"
#include "platform/picture/decode_job.h"
#include "platform/picture/decoder_budget.h"
#include "platform/picture/picture_file.h"

namespace platform::picture {

// Starts decoding an opened picture file in a helper. Helpers are kept
// started ahead, their codecs already loaded, and one is taken here; the
// event loop replaces it as soon as the caller returns to it (at once when
// there is no application). Throws DecodeError when no helper can be started.
std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file);

// Stops the helpers kept waiting (the program is ending).
void StopSpareDecoder();

// How long a helper may take for a picture of this many declared pixels.
std::chrono::milliseconds DecodingDeadline(std::uint64_t declaredPixels);

// Tests run other helper programs (ones that crash, hang or lie) in place of
// the real one, with a base deadline of their own, for the scope of this
// object; the spare is replaced too.
class ScopedDecoderProgram {
  public:
    explicit ScopedDecoderProgram(
        BytePath program, std::chrono::milliseconds baseDeadline = decoder_budget::kBaseWallClock);
    ~ScopedDecoderProgram();
    ScopedDecoderProgram(const ScopedDecoderProgram&) = delete;
    ScopedDecoderProgram& operator=(const ScopedDecoderProgram&) = delete;

  private:
    BytePath previousProgram_;
    std::chrono::milliseconds previousDeadline_;
};

}  // namespace platform::picture

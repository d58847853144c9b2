#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/core/byte_path.h"
#include "platform/core/test_seam.h"
#include "platform/picture/decode_job.h"
#include "platform/picture/decoder_budget.h"
#include "platform/picture/picture_file.h"

namespace platform::picture {

// Starts decoding an opened picture file in a helper. Helpers are forked
// ahead by the decoder's fork server (started with the first of them, its
// codecs loaded once) and one is taken here, or forked now when none waits.
// Throws DecodeError when no helper can be started.
std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file);

// Has the spares taken by StartDecoding replaced once the event loop is idle
// (at once when there is no application): each job asks as it ends, so that
// a spare making its memory ready never shares the cores with the decode and
// the drawing of the picture the user waits for.
void StartSparesWhenIdle();

// Spares started from now on keep ready the memory of a picture of `bytes`
// bytes (pictures in a folder tend to share a size): each job says so for the
// size its helper declares. None above decoder_budget::kMostReadyBytes.
void ExpectPicturesOf(std::uint64_t bytes);

// Whether the spares wanted are started and have each said Ready, their
// memory had: for measures that must not run beside a spare starting.
bool SpareDecodersReady();

// Stops the fork server and the helpers kept waiting, and reaps every helper
// that has ended (the program is ending).
void StopSpareDecoder();

// How long a helper may take for a picture of this many declared pixels.
std::chrono::milliseconds DecodingDeadline(std::uint64_t declaredPixels);

// What tests replace (through ScopedOverride): the helper program (one that
// crashes, hangs or lies in place of the real one) and the base deadline. A
// spare started for another program is not taken.
struct DecoderOverrides {
    std::optional<BytePath> program;
    std::optional<std::chrono::milliseconds> baseDeadline;

    static constexpr auto Members() {
        return std::tuple(&DecoderOverrides::program, &DecoderOverrides::baseDeadline);
    }
};

}  // namespace platform::picture

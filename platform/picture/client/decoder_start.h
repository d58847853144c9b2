#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <tuple>

#include "platform/core/byte_path.h"
#include "platform/core/test_seam.h"
#include "platform/picture/client/decode_job.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {

// The threads a helper decodes with: one per usable core for a picture on its
// own, or one alone for one of many decoded at once, a helper on each core
// (the seams of a whole folder), where more would only take turns.
enum class HelperThreads { EveryCore, One };

// Starts decoding an opened picture file in a helper. Helpers are forked
// ahead by the decoder's fork server (started with the first of them, its
// codecs loaded once) and one is taken here, or forked now when none waits.
// The job's end has the spares replaced. A helper of one thread is always forked
// now: the spares are kept for the pictures shown. Throws DecodeError when
// no helper can be started.
std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file,
                                         HelperThreads threads = HelperThreads::EveryCore);

// Starts the fork server and the spare helpers now, if they are not running:
// called before the application exists, their start (the server loads every
// codec) overlaps Qt's, and the first picture finds a helper ready.
void StartSpareDecoders();

// Has the spares taken by StartDecoding replaced once the event loop is idle
// (at once when there is no application): done after each job, so that
// a spare starting never shares the cores with the decode and the drawing of
// the picture the user waits for.
void StartSparesWhenIdle();

// Whether the spares wanted are started and have each said Ready: for
// measures that must not run beside a spare starting.
bool SpareDecodersReady();

// Stops the fork server and the helpers kept waiting, and reaps every helper
// that has ended (the program is ending).
void StopSpareDecoder();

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

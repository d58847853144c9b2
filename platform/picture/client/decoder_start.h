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

// Starts decoding an opened picture file in a helper, which answers with the
// picture or only its seam scores. Helpers are forked ahead by the decoder's
// fork server (started with the first of them, its codecs loaded once) and
// one is taken here, or forked now when none waits; the job's end has the
// spares replaced. A picture's helper decodes on every usable core. One asked
// for seam scores is one of many files decoded at once, a helper on each core
// (the seams of a whole folder): it decodes on one thread, where more would
// only take turns, and is always forked now, the spares being kept for the
// pictures shown. Throws DecodeError when no helper can be started.
std::unique_ptr<DecodeJob> StartDecoding(OpenedPictureFile file,
                                         protocol::Answer answer = protocol::Answer::Picture);

// A helper forked now that opens the fonts metafiles are drawn with before
// its sandbox, for a file the helper it was first handed to found to be a
// metafile. Throws DecodeError when it can't be started.
std::unique_ptr<DecoderProcess> StartMetafileHelper(protocol::Answer answer);

// Starts the fork server and the spare helpers now, if they are not running:
// called before the application exists, their start (the server loads every
// codec) overlaps Qt's, and the first picture finds a helper ready.
void StartSpareDecoders();

// Starts the fork servers that helpers asked for seam scores are forked
// from now, if they are not running: called before the files are listed,
// their start (each loads every codec) overlaps the listing.
void StartSeamDecoders();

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

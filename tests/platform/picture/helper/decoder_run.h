#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"
#include "platform/picture/protocol/decoder_protocol.h"

namespace picturetest {

// What one run of the decoder helper gave back for one file.
struct DecoderAnswer {
    std::optional<platform::picture::protocol::Message> declared;
    std::optional<platform::picture::protocol::Message> final;  // Picture or Failure
    // The first helper, started without the metafile fonts, asked for them.
    bool fontsWanted = false;
    std::string reason;         // of a Failure
    platform::UniqueFd pixels;  // of a Picture
    int status = 0;             // as waitpid gives it
    // The inodes of the pixel memory files the helper had mapped when it said
    // Ready, and the bytes it had written of its own (not shared with the
    // server it was forked from) then.
    std::vector<ino_t> readyFiles;
    std::uint64_t readyOwnBytes = 0;
    // Its /proc/<pid>/status and maps as it said Ready: what it holds once
    // sandboxed.
    std::string readyStatus;
    std::string readyMaps;
};

// How the conversation goes: the Start asks for decoding on `threads` threads, with the metafile
// fonts loaded first when `metafileFonts`; `rawRequest`, when
// set, is sent in place of the Request; a Declared is answered with Allowed, as the viewer does,
// unless `withholdAllowance`: the conversation then ends there.
struct DecoderRun {
    std::uint32_t threads = 0;
    bool metafileFonts = false;
    std::optional<std::string> rawRequest = std::nullopt;
    bool withholdAllowance = false;
};

// Starts the fork server `helper` with a socket on descriptor 3, as the viewer
// does, has it fork one helper, sends that one Request with `file`, reads
// every answer until the helper closes its end, and reaps it and the server.
// The status is the helper's, or the server's when no helper said Ready. A
// helper asking for the metafile fonts is answered as the viewer does: the
// file goes to a helper started with them, whose answer this is.
DecoderAnswer RunDecoder(const std::string& helper, int file, const DecoderRun& run = {});

}  // namespace picturetest

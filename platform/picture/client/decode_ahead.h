#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/picture/client/decode_job.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {

// Pictures decoded before they are asked for: the neighbours of the shown
// entry. Their pixels (decoded, or declared while decoding) stay within a
// budget of a share of the memory the machine has available, at most
// kMostAheadBudgetBytes: a neighbour whose declared size would pass it is
// stopped before it decodes, and left for its click to decode.
inline constexpr std::uint64_t kMostAheadBudgetBytes = std::uint64_t{512} << 20;
// The share of the available memory (and of what is decoded ahead already).
inline constexpr std::uint64_t kAheadShareOfAvailable = 4;
// At most this many helpers decode ahead at once: the shown entry's two
// neighbours, or the two after it in a burst of steps.
inline constexpr std::size_t kMostDecodedAhead = 2;

// Decodes the first kMostDecodedAhead of `paths`, most wanted first, keeping
// what is already under way for them and stopping everything else. Files that can't be opened are
// skipped: the click on them reports why.
void DecodeAhead(const std::vector<BytePath>& paths);

// The job decoding `path` ahead, when the file is still the one it had:
// same device, inode, size and modification time to the nanosecond. A job
// for an older version of the file is stopped. Empty when there is none.
std::unique_ptr<DecodeJob> TakeDecodedAhead(const BytePath& path, const FileIdentity& now);

// Pixel bytes held or declared by the pictures decoded ahead now, and the
// budget they keep within, set at the last DecodeAhead.
std::uint64_t DecodedAheadBytes();
std::uint64_t DecodeAheadBudget();
// How many of them are finished, picture or failure.
std::size_t DecodedAheadFinished();

}  // namespace platform::picture

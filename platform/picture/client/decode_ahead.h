#pragma once

#include <memory>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/picture/client/decode_job.h"
#include "platform/picture/shared/picture_file.h"

namespace platform::picture {

// Pictures decoded before they are asked for: the neighbours of the shown
// entry. Their pixels (decoded, or declared while decoding) stay within
// kAheadBudgetBytes; a job whose picture would pass it is stopped.
inline constexpr std::uint64_t kAheadBudgetBytes = std::uint64_t{512} << 20;
// At most this many helpers decode ahead at once: the shown entry's two
// neighbours.
inline constexpr std::size_t kMostDecodedAhead = 2;

// Decodes the first kMostDecodedAhead of `paths`, most wanted first, keeping
// what is already under way for them and stopping everything else. Files that can't be opened are
// skipped: the click on them reports why.
void DecodeAhead(const std::vector<BytePath>& paths);

// The job decoding `path` ahead, when the file is still the one it had:
// same device, inode, size and modification time to the nanosecond. A job
// for an older version of the file is stopped. Empty when there is none.
std::unique_ptr<DecodeJob> TakeDecodedAhead(const BytePath& path, const FileIdentity& now);

// Pixel bytes held or declared by the pictures decoded ahead now.
std::uint64_t DecodedAheadBytes();
// How many of them are finished, picture or failure.
std::size_t DecodedAheadFinished();

}  // namespace platform::picture

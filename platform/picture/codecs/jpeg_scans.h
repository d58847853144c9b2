#pragma once

#include <string_view>

namespace platform::picture {

// A progressive JPEG is decoded scan by scan, each over the whole picture:
// a small file of thousands of tiny scans keeps any decoder busy for minutes.
// Real files have fewer than twenty.
inline constexpr int kMaxJpegScans = 500;

// Walks the markers of a JPEG stream (starting with its start-of-image
// marker) the way libjpeg finds them, and throws DecodeError when it holds
// more than kMaxJpegScans scans before its end-of-image marker.
void RequireFewJpegScans(std::string_view bytes);

}  // namespace platform::picture

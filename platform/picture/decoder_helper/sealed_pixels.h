#pragma once

#include <QImage>

#include "platform/core/unique_fd.h"

namespace platform::decoder_helper {

// A memory file holding the image's pixels, exactly bytesPerLine × height
// bytes, sealed against shrinking, growing, writing and further sealing, so
// the viewer can map it without fearing changes under its feet. Throws
// std::bad_alloc when the memory cannot be had.
UniqueFd SealedPixels(const QImage& image);

}  // namespace platform::decoder_helper

#pragma once

#include <QImage>

#include "platform/core/unique_fd.h"

namespace platform::picture::helper {

// A picture's pixels in a memory file of exactly bytesPerLine × height bytes,
// sealed against shrinking, growing, writing and further sealing, so the
// viewer can map it without fearing changes under its feet; and the layout
// of the image they came from.
struct SealedPicture {
    UniqueFd pixels;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
};

// Seals the image's pixels: in the memory file they already live in when
// it is theirs alone (no copy), else in a new one. Throws std::bad_alloc when
// the memory cannot be had.
SealedPicture SealPixels(QImage image);

}  // namespace platform::picture::helper

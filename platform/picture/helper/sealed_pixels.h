#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/core/unique_fd.h"
#include "platform/picture/protocol/decoder_protocol.h"
#include "platform/picture/shared/decoded_texture.h"

namespace platform::picture::helper {

// A picture's images in one memory file of exactly `bytes` bytes, sealed
// against shrinking, growing, writing and further sealing, so the viewer can
// map it without fearing changes under its feet; and where each image lies.
struct SealedPicture {
    UniqueFd pixels;
    std::uint64_t bytes = 0;
    protocol::TextureHeader texture{};
    std::vector<protocol::Surface> surfaces;
    // What the file stores, at most protocol::kMaxFormatBytes of it.
    std::string format;
};

// Seals the texture's images: a single image in the memory file it already
// lives in when it is its alone (no copy), else all in a new one, laid out as
// the protocol says. Throws std::bad_alloc when the memory cannot be had.
SealedPicture SealPixels(DecodedTexture texture);

}  // namespace platform::picture::helper

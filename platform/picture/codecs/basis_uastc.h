#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/picture/codecs/block_formats.h"

namespace platform::picture {

// UASTC, Basis Universal's 4 × 4 subset of ASTC in 16-byte blocks of
// nineteen modes: one block decoded to its texels, row by row, straight
// alpha. A reserved mode or pattern decodes to the magenta the format
// prescribes for it, never to a failure.
Texels DecodeUastcBlock(const std::uint8_t* block);

// Which subset each texel, row by row, belongs to in partition pattern
// `pattern` of `mode` (2, 3, 4, 7, 9 or 16); none for a pattern past the
// mode's table.
std::optional<std::array<std::uint8_t, 16>> UastcPartition(int mode, int pattern);

}  // namespace platform::picture

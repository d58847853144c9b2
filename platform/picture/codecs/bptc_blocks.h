#pragma once

#include <cstdint>

#include "platform/picture/codecs/block_formats.h"

namespace platform::picture {

// The two BPTC formats of 16-byte blocks: BC7 (RGBA8, eight modes) and BC6H
// (RGB half floats, fourteen modes, each value kept exactly, opaque).
// Reserved and invalid encodings decode to the black the format description
// prescribes, never to a failure.
Texels DecodeBc7Block(const std::uint8_t* block);
LinearTexels DecodeBc6hBlock(const std::uint8_t* block, bool isSigned);

}  // namespace platform::picture

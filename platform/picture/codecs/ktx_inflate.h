#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/large_memory.h"

namespace platform::picture {

enum class Supercompression { kZstandard, kZlib };

// The first `size` bytes that a supercompressed mip level inflates to; it
// stops there, so an image at the start of a level costs no more than
// itself. DecodeError when the level is damaged or inflates to less.
LargeBuffer InflateLevelStart(std::string_view level, std::size_t size, Supercompression scheme);

}  // namespace platform::picture

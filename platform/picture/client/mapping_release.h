#pragma once

#include <cstddef>

namespace platform::picture {

// Unmaps a picture's pixels. A large one goes on a thread of its own: freeing
// the tens of thousands of pages of a 64 MB picture takes milliseconds, which
// would otherwise fall on the step that replaces it on screen. The thread is
// joined, and what it still held unmapped, when the program exits.
void ReleaseMapping(void* start, std::size_t length);

}  // namespace platform::picture

#pragma once

#include <cstdint>
#include <string>

namespace deletion {

// The path as a one-name list for the shell: it ends in two NULs. A path that
// already ends in one NUL gets one more, one that ends in two is kept as is.
std::string WithDoubleNulTerminator(std::string path);

// Hands the file (its path in file-system bytes) to the shell for deletion,
// into the trash when `recycle` is non-zero, without a question. True when
// the shell reports success.
bool RecycleFile(std::string path, int16_t& recycle);

// Brings value into low..high.
void ClampIndex(int32_t& value, int32_t low, int32_t high);

}  // namespace deletion

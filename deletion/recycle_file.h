#pragma once

#include <cstdint>
#include <string>

#include "platform/trash/file_operation.h"

namespace deletion {

// The path as a one-name list for the shell: it ends in two NULs. A path that
// already ends in one NUL gets one more, one that ends in two is kept as is.
std::string WithDoubleNulTerminator(std::string path);

// Hands the file (its path in file-system bytes) to the shell for deletion,
// into the trash when `recycle` is set, without a question. The result says
// whether the shell handled the file and holds the trash entry it made;
// a failure goes to `reportFailures` first.
platform::FileOperationResult RecycleFile(std::string path, bool recycle,
                                          const platform::FailureReport& reportFailures);

// Brings value into low..high.
void ClampIndex(int32_t& value, int32_t low, int32_t high);

}  // namespace deletion

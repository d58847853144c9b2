#pragma once

#include <cstdio>

#include "platform/core/byte_path.h"

namespace platform {

// The folder holding the running program file, as raw bytes.
BytePath ProgramFolder();

// Whether `stream` (stdout, stderr) goes to a terminal, where a progress line
// may be drawn over and over.
bool IsTerminal(std::FILE* stream);

}  // namespace platform

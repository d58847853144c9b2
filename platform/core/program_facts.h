#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/core/byte_path.h"

namespace platform {

// The folder holding the running program file, as raw bytes.
BytePath ProgramFolder();

// Whether `stream` (stdout, stderr) goes to a terminal, where a progress line
// may be drawn over and over.
bool IsTerminal(std::FILE* stream);

// The memory the kernel says can be had without swapping (MemAvailable of
// /proc/meminfo), in bytes; 0 when it does not say.
std::uint64_t AvailableMemoryBytes();

}  // namespace platform

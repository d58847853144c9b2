#pragma once

#include "platform/core/byte_path.h"

namespace platform {

// The folder holding the running program file, as raw bytes.
BytePath ProgramFolder();

// Whether the program's standard error goes to a terminal, where a progress
// line may be drawn over and over.
bool StandardErrorIsTerminal();

}  // namespace platform

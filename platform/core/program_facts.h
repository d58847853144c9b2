#pragma once

#include "platform/core/byte_path.h"

namespace platform {

// The folder holding the running program file, as raw bytes.
BytePath ProgramFolder();

}  // namespace platform

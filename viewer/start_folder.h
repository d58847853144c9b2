#pragma once

#include "platform/core/byte_path.h"

namespace viewer {

// Where the program starts without an argument: its own folder, so a copy
// unpacked next to textures shows them; the copy installed in
// `installedBinFolder` starts in the user's Pictures folder, else home.
platform::BytePath DefaultStartFolder(const platform::BytePath& programFolder,
                                      const platform::BytePath& installedBinFolder);

}  // namespace viewer

#pragma once

#include <vector>

#include "platform/core/byte_path.h"
#include "platform/core/mount_table.h"

namespace testsupport {

// A mount table of disks mounted at `mountPoints`, after `base` (the real
// table, when the test keeps the machine's drives as well).
platform::MountTableOverride OwnDrives(const std::vector<platform::BytePath>& mountPoints,
                                       std::vector<platform::MountEntry> base = {});

}  // namespace testsupport

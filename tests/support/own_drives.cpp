#include "tests/support/own_drives.h"

#include <utility>

namespace testsupport {

platform::MountTableOverride OwnDrives(const std::vector<platform::BytePath>& mountPoints,
                                       std::vector<platform::MountEntry> base) {
    for (const platform::BytePath& mountPoint : mountPoints)
        base.push_back({.mountPoint = mountPoint, .fsType = "ext4", .source = "/dev/test"});
    return {.read = [mounts = std::move(base)] { return mounts; }};
}

}  // namespace testsupport

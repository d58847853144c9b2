#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/core/test_seam.h"

namespace platform {

// One mounted file system, as /proc/self/mountinfo describes it.
struct MountEntry {
    BytePath mountPoint;  // unescaped (\040 and friends decoded), raw bytes
    std::string fsType;   // "ext4", "tmpfs", "proc", ...
    std::string source;   // "/dev/vda1", "tmpfs", ...
    dev_t device = 0;     // major:minor of the mount, as st_dev reports it
};

// Parses the text of a mountinfo file. Lines it can't understand are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mounts of this process, read afresh from /proc/self/mountinfo.
// Throws platform::Failure when the table can't be read.
std::vector<MountEntry> ReadMountTable();

// What tests replace (through ScopedOverride): the mount table, with drives
// of their own.
struct MountTableOverride {
    std::function<std::vector<MountEntry>()> read;

    static constexpr auto Members() { return std::tuple(&MountTableOverride::read); }
};

// True for file systems that hold no user files: proc, sysfs, cgroup, devpts,
// tmpfs under /run, squashfs snaps, and the like.
bool IsPseudoFileSystem(const MountEntry& mount);

// False for the local disk and memory file systems, whose folders answer at
// once; true for network and FUSE file systems, and any type not known to be
// local, whose folders may stop answering (a dead share).
bool MayStopAnswering(const MountEntry& mount);

// The mount whose mount point is the longest path prefix of `path` (an
// absolute path), or nullptr when none is.
const MountEntry* MountOfPath(const std::vector<MountEntry>& mounts, const BytePath& path);

// The drive of `path`: the mount point of the longest-prefix mount that holds
// user files, "/" when none does.
BytePath DriveOfPath(const std::vector<MountEntry>& mounts, const BytePath& path);

}  // namespace platform

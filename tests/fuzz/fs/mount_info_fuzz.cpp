// The mount table reader on arbitrary text, and the drive of a path looked up
// in what it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/mount_table.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path.front() == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

// MountOfPath gives a mount holding the path, and none holds it more closely.
void CheckDriveOf(const std::vector<platform::MountEntry>& mounts, const std::string& path) {
    const platform::MountEntry* found = platform::MountOfPath(mounts, path);
    bool anyHolds = false;
    for (const platform::MountEntry& mount : mounts) {
        if (!IsAtOrBelow(path, mount.mountPoint)) continue;
        anyHolds = true;
        FUZZ_CHECK(found != nullptr && mount.mountPoint.size() <= found->mountPoint.size());
    }
    FUZZ_CHECK(anyHolds == (found != nullptr));
    if (found != nullptr) FUZZ_CHECK(IsAtOrBelow(path, found->mountPoint));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<platform::MountEntry> mounts = platform::ParseMountInfo(text);
    FUZZ_CHECK(mounts.size() <= text.size() / 13 + 1);  // each line has at least 13 bytes
    for (const platform::MountEntry& mount : mounts) {
        FUZZ_CHECK(!mount.mountPoint.empty() && mount.mountPoint.front() == '/');
        platform::IsPseudoFileSystem(mount);
        CheckDriveOf(mounts, mount.mountPoint);
        FUZZ_CHECK(platform::MountOfPath(mounts, mount.mountPoint)->mountPoint == mount.mountPoint);
        CheckDriveOf(mounts, mount.mountPoint + "/texture.bmp");
    }
    CheckDriveOf(mounts, "/");
    CheckDriveOf(mounts, "/home/user/textures");
    return 0;
}

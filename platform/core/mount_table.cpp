#include "platform/core/mount_table.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/failure.h"

namespace platform {
namespace {

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string Unescape(std::string_view field) {
    std::string bytes;
    bytes.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](size_t at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            bytes.push_back(static_cast<char>(value));
            i += 3;
        } else {
            bytes.push_back(field[i]);
        }
    }
    return bytes;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start < line.size()) {
        const size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

bool ParseNumber(std::string_view text, unsigned& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "major:minor" as dev_t.
bool ParseDevice(std::string_view text, dev_t& device) {
    const size_t colon = text.find(':');
    unsigned major = 0;
    unsigned minor = 0;
    if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), major) ||
        !ParseNumber(text.substr(colon + 1), minor))
        return false;
    device = makedev(major, minor);
    return true;
}

// One line: ID, parent ID, major:minor, root, mount point, options, optional
// fields up to a lone "-", then fs type, source and super options.
bool ParseLine(std::string_view line, MountEntry& entry) {
    const std::vector<std::string_view> fields = SplitFields(line);
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    if (std::distance(fields.begin(), separator) < 6 || std::distance(separator, fields.end()) < 3)
        return false;
    if (!ParseDevice(fields[2], entry.device)) return false;
    entry.mountPoint = Unescape(fields[4]);
    entry.fsType = Unescape(separator[1]);
    entry.source = Unescape(separator[2]);
    return !entry.mountPoint.empty() && entry.mountPoint.front() == kPathSeparator;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        MountEntry entry;
        if (ParseLine(text.substr(start, end - start), entry)) mounts.push_back(std::move(entry));
        start = end + 1;
    }
    return mounts;
}

std::vector<MountEntry> ReadMountTable() {
    if (const auto& read = Overrides<MountTableOverride>().read) return read();
    static constexpr const char* kTable = "/proc/self/mountinfo";
    std::ifstream in(kTable, std::ios::binary);
    if (!in)
        throw Failure(std::string("Cannot read the mount table ") + kTable + ": " +
                      ErrnoText(errno));
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMountInfo(text.str());
}

bool IsPseudoFileSystem(const MountEntry& mount) {
    static constexpr std::array<std::string_view, 25> kKernelOnly = {
        "proc",      "sysfs",   "cgroup",      "cgroup2",        "devpts", "devtmpfs", "mqueue",
        "debugfs",   "tracefs", "securityfs",  "pstore",         "bpf",    "configfs", "fusectl",
        "hugetlbfs", "autofs",  "binfmt_misc", "rpc_pipefs",     "nsfs",   "efivarfs", "selinuxfs",
        "squashfs",  "binder",  "fuse.portal", "fuse.gvfsd-fuse"};
    if (std::find(kKernelOnly.begin(), kKernelOnly.end(), mount.fsType) != kKernelOnly.end())
        return true;
    // tmpfs holds user files under /tmp or a RAM disk, but under these
    // folders it is the system's run-time state.
    static constexpr std::array<std::string_view, 4> kSystemFolders = {"/run", "/dev", "/sys",
                                                                       "/proc"};
    return mount.fsType == "tmpfs" &&
           std::any_of(kSystemFolders.begin(), kSystemFolders.end(), [&](std::string_view folder) {
               return IsAtOrBelow(mount.mountPoint, folder);
           });
}

bool MayStopAnswering(const MountEntry& mount) {
    static constexpr std::array<std::string_view, 24> kLocal = {
        "ext2",  "ext3",  "ext4",  "xfs",   "btrfs",   "f2fs",     "jfs",  "reiserfs",
        "vfat",  "msdos", "exfat", "ntfs3", "hfs",     "hfsplus",  "udf",  "iso9660",
        "erofs", "zfs",   "tmpfs", "ramfs", "overlay", "squashfs", "proc", "sysfs"};
    return std::find(kLocal.begin(), kLocal.end(), mount.fsType) == kLocal.end();
}

const MountEntry* MountOfPath(const std::vector<MountEntry>& mounts, const BytePath& path) {
    const std::ptrdiff_t index = IndexOfInnermostFolder(
        mounts, path, [](const MountEntry& mount) -> std::string_view { return mount.mountPoint; });
    return index < 0 ? nullptr : &mounts[static_cast<size_t>(index)];
}

BytePath DriveOfPath(const std::vector<MountEntry>& mounts, const BytePath& path) {
    std::vector<MountEntry> drives;
    std::copy_if(mounts.begin(), mounts.end(), std::back_inserter(drives),
                 [](const MountEntry& mount) { return !IsPseudoFileSystem(mount); });
    const MountEntry* drive = MountOfPath(drives, path);
    return drive != nullptr ? drive->mountPoint : BytePath(1, kPathSeparator);
}

}  // namespace platform

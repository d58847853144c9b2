// Reading the mount table and finding the mount a path lies on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/core/mount_table.h"

namespace {

using platform::MountEntry;

// Shaped like /proc/self/mountinfo: optional fields of varying count, escaped
// names, a stacked mount point, pseudo file systems and two broken lines.
constexpr std::string_view kMountInfo =
    "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
    "23 28 0:22 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
    "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 28 0:40 / /run rw shared:5 - tmpfs tmpfs rw,size=10m\n"
    "31 30 0:41 / /run/user/1000 rw shared:9 master:2 - tmpfs tmpfs rw\n"
    "32 28 0:42 / /tmp rw - tmpfs tmpfs rw\n"
    "33 28 8:17 / /mnt/a rw - vfat /dev/sdb1 rw\n"
    "34 28 8:18 / /mnt/ab rw - ext4 /dev/sdb2 rw\n"
    "35 28 8:33 / /media/My\\040Disk\\011x\\012y\\134z rw - exfat /dev/sdc\\0401 rw\n"
    "36 28 7:3 / /snap/core/1 ro - squashfs /dev/loop3 ro\n"
    "37 23 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "38 33 8:19 / /mnt/a rw - ext4 /dev/sdb3 rw\n"
    "39 28 0:50 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "broken line without fields\n"
    "40 28 nodevice / /bad rw - ext4 /dev/x rw\n"
    "41 28 0:51 / /dev/shm rw - tmpfs tmpfs rw";  // no final newline

// Parsed once, before the tests run, and only read by them. The indices used below count the
// accepted lines alone, so a line added in the middle of the text shifts them.
const std::vector<MountEntry> kMounts = platform::ParseMountInfo(kMountInfo);

TEST(mounts_ParseMountInfo, ReadsEveryWellFormedLine) {
    // Sixteen lines less the two broken ones: one has no fields, the other `nodevice` where
    // major:minor belongs. It has to stop the test on failure, since the indexing below needs
    // these entries.
    ASSERT_EQ(kMounts.size(), 14u);
    EXPECT_EQ(kMounts[2].mountPoint, "/");
    EXPECT_EQ(kMounts[2].fsType, "ext4");
    EXPECT_EQ(kMounts[2].source, "/dev/vda");
    EXPECT_EQ(kMounts[2].device, makedev(254, 0));
    // Two optional fields before the separator.
    EXPECT_EQ(kMounts[4].mountPoint, "/run/user/1000");
    // The type is the field after the lone `-`, not one at a fixed column: `shared:9 master:2`
    // pushes it along.
    EXPECT_EQ(kMounts[4].fsType, "tmpfs");
    EXPECT_EQ(kMounts.back().mountPoint, "/dev/shm");
}

TEST(mounts_ParseMountInfo, DecodesOctalEscapesToRawBytes) {
    // Three octal digits make one byte: `\134` is 64 + 24 + 4 = 92, the backslash, and the `z`
    // after it is plain text.
    EXPECT_EQ(kMounts[8].mountPoint, "/media/My Disk\tx\ny\\z");
    EXPECT_EQ(kMounts[8].source, "/dev/sdc 1");
    EXPECT_EQ(kMounts[8].device, makedev(8, 33));
}

TEST(mounts_IsPseudoFileSystem, KeepsOnlyFileSystemsWithUserFiles) {
    std::vector<std::string> kept;
    for (const MountEntry& mount : kMounts)
        if (!platform::IsPseudoFileSystem(mount)) kept.push_back(mount.mountPoint);
    // The type alone doesn't decide: `/tmp` stays while `/run` and `/dev/shm`, also tmpfs, go.
    // `/mnt/a` is there twice because both stacked mounts are kept, in table order.
    EXPECT_EQ(kept,
              (std::vector<std::string>{"/", "/tmp", "/mnt/a", "/mnt/ab", "/media/My Disk\tx\ny\\z",
                                        "/mnt/a", "/var/lib/docker/overlay2/x/merged"}));
}

// Only a folder that may stop answering is asked in a child first.
TEST(mounts_MayStopAnswering, NetworkFuseAndUnknownFileSystemsOnly) {
    for (const char* local : {"ext4", "xfs", "btrfs", "vfat", "tmpfs", "overlay"})
        EXPECT_FALSE(platform::MayStopAnswering({"/m", local, "/dev/sda1", 0})) << local;
    // `fuseblk` counts although it sits on a block device, because a user process answers for it.
    for (const char* remote : {"nfs4", "cifs", "smb3", "fuse.sshfs", "fuseblk", "9p", "davfs"})
        EXPECT_TRUE(platform::MayStopAnswering({"/m", remote, "host:/x", 0})) << remote;
}

TEST(mounts_MountOfPath, LongestPrefixOnAComponentBoundary) {
    const struct {
        const char* path;
        const char* mountPoint;
        // Tells apart the two mounts stacked on `/mnt/a`, which share their mount point.
        const char* source;
    } cases[] = {
        {"/", "/", "/dev/vda"},
        {"/home/me/tex.bmp", "/", "/dev/vda"},
        {"/mnt/a", "/mnt/a", "/dev/sdb3"},  // stacked: the later line wins
        {"/mnt/a/tex.bmp", "/mnt/a", "/dev/sdb3"},
        {"/mnt/ab/tex.bmp", "/mnt/ab", "/dev/sdb2"},  // not /mnt/a
        {"/mnt/abc/tex.bmp", "/", "/dev/vda"},
        {"/run/user/1000/x", "/run/user/1000", "tmpfs"},
        {"/media/My Disk\tx\ny\\z/t.gif", "/media/My Disk\tx\ny\\z", "/dev/sdc 1"},
        {"/media/My Disk", "/", "/dev/vda"},
    };
    for (const auto& c : cases) {
        const MountEntry* mount = platform::MountOfPath(kMounts, c.path);
        ASSERT_NE(mount, nullptr) << c.path;
        EXPECT_EQ(mount->mountPoint, c.mountPoint) << c.path;
        EXPECT_EQ(mount->source, c.source) << c.path;
    }
    EXPECT_EQ(platform::MountOfPath(kMounts, "relative/path"), nullptr);
    EXPECT_EQ(platform::MountOfPath({}, "/x"), nullptr);
}

// `/run/user/1000/x` lies under two tmpfs mounts, `/run/user/1000` and `/run`; both are passed
// over, which leaves `/`. MountOfPath gives the first of them for the same path.
TEST(mounts_DriveOfPath, TheLongestPrefixAmongMountsThatHoldUserFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"/mnt/a/tex.bmp", "/mnt/a"},
        {"/run/user/1000/x", "/"},  // run-time state, no drive of its own
        {"/proc/self", "/"},
        {"/tmp/x", "/tmp"},
    };
    for (const auto& [path, drive] : cases)
        EXPECT_EQ(platform::DriveOfPath(kMounts, path), drive) << path;
    // Unlike MountOfPath, which gives null for an empty table, this falls back to the root.
    EXPECT_EQ(platform::DriveOfPath({}, "/x"), "/");
}

TEST(mounts_ReadMountTable, TheRootFolderIsOnItsMount) {
    // The real table of the machine running the test, so nothing is expected of it but a root
    // mount whose device number is the one stat reports.
    const std::vector<MountEntry> mounts = platform::ReadMountTable();
    const MountEntry* root = platform::MountOfPath(mounts, "/");
    ASSERT_NE(root, nullptr);
    // `struct` is needed here, as the function `stat` hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(stat("/", &info), 0);
    EXPECT_EQ(root->device, info.st_dev);
}

}  // namespace

#include "tests/support/dead_share.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace {

std::string Because(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string EnterPrivateMountNamespace() {
    if (geteuid() != 0) return "a mount namespace of its own needs root";
    if (unshare(CLONE_NEWNS) != 0) return Because("unshare(CLONE_NEWNS)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Because("making the mounts private");
    return {};
}

ScopedDeadShare::ScopedDeadShare(const std::string& mountPoint) : mountPoint_(mountPoint) {
    if (geteuid() != 0) {
        reason_ = "mounting a FUSE file system without fusermount needs root";
        return;
    }
    connection_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (connection_ < 0) {
        reason_ = Because("opening /dev/fuse");
        return;
    }
    // Nobody reads the connection, so the kernel's first request (INIT)
    // stays unanswered and every access waits behind it.
    const std::string options =
        "fd=" + std::to_string(connection_) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    mounted_ = mount("backup:/srv/textures", mountPoint.c_str(), "fuse.sshfs", MS_NOSUID | MS_NODEV,
                     options.c_str()) == 0;
    if (!mounted_) reason_ = Because("mounting a FUSE file system");
}

ScopedDeadShare::~ScopedDeadShare() {
    // Closing the connection aborts it: whatever still waits on the share
    // fails at once, and the mount point can go.
    if (connection_ >= 0) close(connection_);
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
}

}  // namespace testsupport

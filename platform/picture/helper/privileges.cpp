#include "platform/picture/helper/privileges.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::picture::helper {
namespace {

// Through syscall(): glibc has no wrapper, and libcap would be one more
// library for one call.
bool ClearCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    return syscall(SYS_capset, &header, none) == 0;
}

// Shrinking the bounding set takes CAP_SETPCAP, which root holds; without it
// no_new_privs alone keeps any program run from bringing a capability.
void EmptyBoundingSet() {
    for (int capability = 0; prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability)
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return;
}

}  // namespace

bool DropPrivileges() {
    // Root's capabilities then count only in a namespace of the helper's own,
    // which owns nothing. Another user would do more, but the viewer could
    // then no longer lower the helper's limits without CAP_SYS_RESOURCE,
    // which containers drop. Where the kernel refuses a namespace, dropping
    // every capability stands alone.
    if (geteuid() == 0) unshare(CLONE_NEWUSER);
    EmptyBoundingSet();
    return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0 && ClearCapabilities() &&
           prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
}

}  // namespace platform::picture::helper

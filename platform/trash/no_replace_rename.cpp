#include "platform/trash/no_replace_rename.h"

#include <fcntl.h>
#include <stdio.h>  // renameat, RENAME_NOREPLACE
#include <sys/stat.h>

#include <cerrno>

#include "platform/trash/trash_syscalls.h"

namespace platform {

int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
    if (trash_calls::RenameAt2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL) return -1;
    struct stat existing {};
    if (fstatat(toFolder, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(fromFolder, from.c_str(), toFolder, to.c_str());
}

}  // namespace platform

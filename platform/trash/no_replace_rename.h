#pragma once

#include <string>

namespace platform {

// renameat2(RENAME_NOREPLACE) through the trash's system-call table: never
// replaces an entry, fails with EEXIST instead. File systems without the flag
// (NFS, some FUSE) get a check for the name first. Returns 0 or -1 with errno.
int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to);

}  // namespace platform

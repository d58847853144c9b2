#pragma once

#include "platform/trash/trash.h"

namespace platform {

// Puts a file this program trashed back under its original path and name
// (renameat2 with RENAME_NOREPLACE, so nothing there is ever replaced), then
// removes its info file. The file moves first: a crash between the two steps
// leaves the file back in place and a record naming a file the trash no longer
// holds, which emptying the trash clears; the other order could leave a file
// in the trash that nobody knows the origin of.
//
// Throws platform::Failure naming the file and saying why it can't go back,
// with nothing moved: the entry left the trash (another program restored it
// or emptied the trash), its info file no longer holds what was written, the
// folder is gone, was replaced (by a symbolic link or another folder) or
// can't be written, or the name is taken.
void RestoreFromTrash(const TrashEntry& entry);

}  // namespace platform

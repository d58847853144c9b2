#pragma once

#include <string>

#include "platform/core/byte_path.h"

namespace platform {

// What became of a request to move one file to the trash.
struct TrashResult {
    bool trashed = false;
    std::string error;     // when not trashed: names the file and the reason
    BytePath trashFolder;  // when trashed: the trash it went to (holds files/ and info/)
    BytePath entryName;    // when trashed: its name in files/; info/<entryName>.trashinfo
};

// Moves a file (a symlink as the link itself; not a folder) to the trash that
// the freedesktop.org trash layout gives for its file system, where the
// desktop's own tools list and restore it; a file on another mount of the home
// trash's file system (a bind mount) goes to that mount's trash. The file is
// only ever renamed, never copied or deleted: when no trash takes it, it stays
// where it is and no trace is left in the trash.
TrashResult MoveToTrash(const BytePath& path);

}  // namespace platform

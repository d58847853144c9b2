#pragma once

#include <sys/types.h>

#include <string>

#include "platform/core/byte_path.h"

namespace platform {

// A file this program put in the trash, as it left it: enough to put it back
// and to tell whether anybody touched the entry since.
struct TrashEntry {
    BytePath trashFolder;   // the trash it went to (holds files/ and info/)
    BytePath entryName;     // its name in files/; info/<entryName>.trashinfo
    std::string infoText;   // the info file's whole content as written
    BytePath originalPath;  // absolute, symlinks of its folder resolved
    // The folder it was trashed from, the only one it goes back into.
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
};

// What became of a request to move one file to the trash; the entry's fields
// are set only when it was trashed.
struct TrashResult : TrashEntry {
    bool trashed = false;
    std::string error;  // when not trashed: names the file and the reason
};

// Moves a file (a symlink as the link itself; not a folder) to the trash that
// the freedesktop.org trash layout gives for its file system, where the
// desktop's own tools list and restore it; a file on another mount of the home
// trash's file system (a bind mount) goes to that mount's trash. The file is
// only ever renamed, never copied or deleted: when no trash takes it, it stays
// where it is and no trace is left in the trash.
TrashResult MoveToTrash(const BytePath& path);

}  // namespace platform

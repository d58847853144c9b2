#pragma once

#include <sys/types.h>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

namespace platform {

// A trash can opened for one file: its files/ and info/ folders exist and are
// open, so the entries go into exactly the folders that were checked.
struct TrashCan {
    BytePath path;       // the trash folder itself
    BytePath topFolder;  // the file system's top folder; empty for the home trash
    UniqueFd files;
    UniqueFd info;
};

// The home trash: $XDG_DATA_HOME/Trash, by default ~/.local/share/Trash.
BytePath HomeTrashPath();

// Opens (creating what is missing, mode 0700) the trash that takes a file on
// the file system `device` in the folder `canonicalFolder` (absolute, no
// symlinks): the home trash when it is on the same file system, otherwise
// the top folder's .Trash/$uid (a shared sticky .Trash that is no symlink)
// or else its .Trash-$uid. Throws platform::Failure naming the trash folder
// and the reason when none can be used.
TrashCan OpenTrashFor(const BytePath& canonicalFolder, dev_t device);

}  // namespace platform

#pragma once

#include <sys/types.h>

#include <optional>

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

// Opens the trash of the mount that holds `canonicalFolder` (open as `folder`)
// for a file that the home trash `home` can't take by rename: the two are
// different mounts of one file system, such as a bind mount of it, and
// rename(2) never crosses mounts. Returns nullopt when the folder is on the
// home trash's own mount, where no other trash applies. Throws like
// OpenTrashFor when the mount's trash can't be used.
std::optional<TrashCan> OpenOwnMountTrash(const BytePath& canonicalFolder, int folder,
                                          const TrashCan& home);

}  // namespace platform

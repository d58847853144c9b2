#pragma once

#include <optional>
#include <string_view>

#include "platform/core/byte_path.h"

namespace platform {

// The user's home folder: $HOME, else the password database's entry.
BytePath HomeFolder();

// Where the program keeps state that outlives a run (journals of work in
// flight): $XDG_STATE_HOME/mosaivo, by default ~/.local/state/mosaivo.
BytePath ProgramStateFolder();

// Creates `path` and every missing folder above it (mkdir -p), those it
// creates private to the user (0700). Throws platform::Failure naming the
// folder that can't be created and why.
void CreatePrivateFolders(const BytePath& path);

// The folder user-dirs.dirs names for `key` ("PICTURES", ...), as
// xdg-user-dir finds it: $XDG_CONFIG_HOME/user-dirs.dirs, else
// ~/.config/user-dirs.dirs. None when the file does not name one, names the
// home folder itself (how the file turns a folder off) or names one that is
// not a folder.
std::optional<BytePath> UserFolder(std::string_view key);

// The part of UserFolder that reads the file's text.
std::optional<BytePath> UserFolderIn(std::string_view userDirs, std::string_view key,
                                     const BytePath& home);

}  // namespace platform

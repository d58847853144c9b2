#pragma once

#include <map>

#include "platform/core/byte_path.h"

namespace platform {

// Each drive (mounted file system) keeps a current folder, as drive letters
// do: the process's working folder for its own drive, the mount root for the
// others, updated as the directory list, which holds them, moves.
class DriveFolders {
  public:
    BytePath currentFolder(const BytePath& drive) const;
    void remember(const BytePath& drive, const BytePath& folder);

  private:
    std::map<BytePath, BytePath> folders_;
};

}  // namespace platform

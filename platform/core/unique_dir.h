#pragma once

#include <dirent.h>

#include <memory>

namespace platform {

// An open folder stream, closed when it goes away.
struct DirCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

}  // namespace platform

// The directory lookup: the first file a path with wildcards matches.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "platform/shell/shell.h"

#include "platform/core/unique_dir.h"

namespace platform {
namespace {

bool IsRegularFile(const BytePath& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

BytePath FirstMatchingFile(const BytePath& path) {
    const size_t slash = path.rfind(kPathSeparator);
    // The folder part keeps its separator, so folder + name is a path.
    const BytePath folder = slash == BytePath::npos ? BytePath("./") : path.substr(0, slash + 1);
    const BytePath pattern = slash == BytePath::npos ? path : path.substr(slash + 1);
    if (pattern.empty()) return {};
    if (pattern.find_first_of("*?") == BytePath::npos)
        return IsRegularFile(path) ? pattern : BytePath();

    const UniqueDir entries(opendir(folder.c_str()));
    if (!entries) return {};
    std::optional<BytePath> first;
    while (const dirent* entry = readdir(entries.get())) {
        const BytePath name = entry->d_name;
        if (first && name >= *first) continue;
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
        if (IsRegularFile(folder + name)) first = name;
    }
    return first.value_or(BytePath());
}

}  // namespace platform

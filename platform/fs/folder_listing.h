#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/byte_path.h"

namespace platform {

// Folder contents read with readdir over raw bytes; QDir would skip names
// that are not valid UTF-8 and costs several times more on big folders.
// Throws platform::PathFailure naming the folder and the reason when it can't
// be read, or can be listed but not searched (no entry of it would open).
// With masks, only the names they match.
enum class EntryKind { RegularFile, Folder };
class FileMasks;
std::vector<std::string> ReadFolderEntries(const BytePath& folder, EntryKind kind,
                                           const FileMasks* masks = nullptr);

// The ';'-separated wildcard masks of a file pattern ("*.gif;*.jpg").
// '*' matches any run, '?' one character; letters match without regard to case
// and "*.*" matches every name, as the classic file dialogs have it.
class FileMasks {
  public:
    explicit FileMasks(std::string_view pattern);
    bool matches(std::string_view name) const;

  private:
    struct Mask {
        std::string text;
        bool everything;  // "*.*"
        bool starSuffix;  // "*.ext" and the like: a test of the name's end
    };
    std::vector<Mask> masks_;
};

// File-browser order: without regard to case, runs of digits by their value
// (tex2 before tex10), raw bytes as the last tie-break so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);
// Sorts into NaturalLess's order; on a big folder several times quicker than
// std::sort with NaturalLess, because each name is folded and its digit runs
// parsed once instead of in every comparison.
void SortNaturally(std::vector<std::string>& names);

// True when both paths name the same file-system object, links followed:
// a folder may be reached through a symlink (/bin and /usr/bin).
bool SameFileObject(const BytePath& a, const BytePath& b);

}  // namespace platform

#pragma once

#include <ctime>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/fs/name_list.h"

namespace platform {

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

// What the folder and file lists show of an entry: a folder, or a regular
// file, links counted as what they point to.
enum class EntryKind { RegularFile, Folder };

// A folder's entries as the lists show them, hidden (dot) names left out, in
// the order the folder gives them.
struct FolderEntries {
    std::vector<std::string> folders;
    NameList files;
    // The folder's modification time just before it was read: a change to
    // its entries since then shows as another one.
    timespec modified{};
};

// Reads a folder with readdir over raw bytes, once for both lists; QDir would
// skip names that are not valid UTF-8 and costs several times more on big
// folders. With masks, only the files they match. Throws platform::PathFailure
// naming the folder and the reason when it can't be read, or can be listed
// but not searched (no entry of it would open). Once `stop` is requested it
// returns early with what it has read.
FolderEntries ReadFolderEntries(const BytePath& folder, const FileMasks* masks = nullptr,
                                const std::stop_token& stop = {});

// What each of `names` in `folder` is now, for lists that follow changes name
// by name: no kind when it is gone, hidden, or neither a folder nor a file.
// Throws platform::Failure as ReadFolderEntries does.
struct EntryNow {
    std::string name;
    std::optional<EntryKind> kind;
};
std::vector<EntryNow> LookUpEntries(const BytePath& folder, const std::set<std::string>& names);

// True when both paths name the same file-system object, links followed:
// a folder may be reached through a symlink (/bin and /usr/bin).
bool SameFileObject(const BytePath& a, const BytePath& b);

}  // namespace platform

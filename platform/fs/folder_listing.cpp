#include "platform/fs/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/failure.h"
#include "platform/core/unique_dir.h"
#include "platform/fs/natural_order.h"

namespace platform {
namespace {

// Length of the UTF-8 sequence starting at name[i], 1 for anything malformed.
size_t CharacterLength(std::string_view name, size_t i) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    if (i + length > name.size()) return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return 1;
    return length;
}

bool GlobMatch(std::string_view mask, std::string_view name) {
    size_t m = 0, n = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n += CharacterLength(name, n);
        } else if (m < mask.size() && FoldCase(mask[m]) == FoldCase(name[n])) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            starName += CharacterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// The usual mask is "*.ext". A name matches it exactly when it ends with
// ".ext" (letters folded): '*' steps over whole characters, but no UTF-8
// sequence holds an ASCII byte, so the suffix, starting with one, always
// begins where a step can stop. On a 100,000-name folder this comparison
// from the end replaces GlobMatch's backtracking through every name.
bool IsStarSuffix(std::string_view mask) {
    return mask.size() >= 2 && mask[0] == '*' && static_cast<unsigned char>(mask[1]) < 0x80 &&
           mask.find_first_of("*?", 1) == std::string_view::npos;
}

bool EndsWithFolded(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](char a, char b) { return FoldCase(a) == FoldCase(b); });
}

[[noreturn]] void FolderFailure(const BytePath& folder, int error) {
    const std::string reason = ErrnoText(error);
    throw PathFailure("Cannot read the folder \"" + folder + "\": " + reason, reason);
}

// What an entry of `dir` is, links followed: a dangling link or a loop is neither.
std::optional<EntryKind> KindOf(DIR* dir, const char* name, unsigned char type) {
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat info;
        if (fstatat(dirfd(dir), name, &info, 0) != 0) return std::nullopt;
        type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type == DT_REG) return EntryKind::RegularFile;
    if (type == DT_DIR) return EntryKind::Folder;
    return std::nullopt;
}

// Opens `folder` to read it, its own status in `self`.
UniqueDir OpenFolder(const BytePath& folder, struct stat& self) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) FolderFailure(folder, errno);
    UniqueDir dir(fdopendir(fd));
    if (!dir) {
        const int error = errno;
        close(fd);
        FolderFailure(folder, error);
    }
    // A folder that lists but can't be searched shows names none of which
    // opens; it counts as unreadable. Looking up "." needs that permission.
    if (fstatat(dirfd(dir.get()), ".", &self, 0) != 0) FolderFailure(folder, errno);
    return dir;
}

}  // namespace

FolderEntries ReadFolderEntries(const BytePath& folder, const FileMasks* masks,
                                const std::stop_token& stop) {
    struct stat self {};
    const UniqueDir dir = OpenFolder(folder, self);
    FolderEntries entries;
    entries.modified = self.st_mtim;
    // A folder's size bounds the bytes of its names on the usual file systems
    // (each entry holds its name and a few bytes more): room for them at once
    // spares a big folder the copies of a growing buffer, and unused room
    // costs no memory until touched. Where the size says less (tmpfs counts
    // 20 bytes an entry) the list grows as it must.
    constexpr std::size_t kEntryAtLeast = 12;
    constexpr std::size_t kRoomAtMost = std::size_t{256} << 20;
    const auto room =
        std::min(static_cast<std::size_t>(std::max<off_t>(self.st_size, 0)), kRoomAtMost);
    entries.files.reserve(room / kEntryAtLeast, room);
    for (;;) {
        // readdir keeps errno at its end: a failed stat of a dangling link or a
        // loop before it must not pass for a read error.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) break;
        const char* name = entry->d_name;
        if (name[0] == '.') continue;  // hidden, and the "." and ".." entries
        if (stop.stop_requested()) return entries;
        // Names first: a name the masks turn away needs no stat unless it may be a folder.
        const bool fileWanted = masks == nullptr || masks->matches(name);
        if (!fileWanted && entry->d_type == DT_REG) continue;
        const std::optional<EntryKind> kind = KindOf(dir.get(), name, entry->d_type);
        if (kind == EntryKind::Folder) entries.folders.emplace_back(name);
        if (kind == EntryKind::RegularFile && fileWanted) entries.files.push_back(name);
    }
    if (errno != 0) FolderFailure(folder, errno);
    return entries;
}

std::vector<EntryNow> LookUpEntries(const BytePath& folder, const std::set<std::string>& names) {
    struct stat self {};
    const UniqueDir dir = OpenFolder(folder, self);
    std::vector<EntryNow> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) {
        const bool listable = !name.empty() && name[0] != '.';
        entries.push_back(
            {name, listable ? KindOf(dir.get(), name.c_str(), DT_UNKNOWN) : std::nullopt});
    }
    return entries;
}

FileMasks::FileMasks(std::string_view pattern) {
    // What kind each mask is, told once rather than for every name.
    while (!pattern.empty()) {
        const size_t end = std::min(pattern.find(';'), pattern.size());
        std::string_view mask = pattern.substr(0, end);
        while (!mask.empty() && mask.front() == ' ') mask.remove_prefix(1);
        while (!mask.empty() && mask.back() == ' ') mask.remove_suffix(1);
        if (!mask.empty()) masks_.push_back({std::string(mask), mask == "*.*", IsStarSuffix(mask)});
        pattern.remove_prefix(std::min(end + 1, pattern.size()));
    }
}

bool FileMasks::matches(std::string_view name) const {
    return std::any_of(masks_.begin(), masks_.end(), [&](const Mask& mask) {
        if (mask.everything) return true;
        if (mask.starSuffix) return EndsWithFolded(name, std::string_view(mask.text).substr(1));
        return GlobMatch(mask.text, name);
    });
}

bool SameFileObject(const BytePath& a, const BytePath& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform

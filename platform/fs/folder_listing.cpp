#include "platform/fs/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/core/failure.h"
#include "platform/core/unique_dir.h"

namespace platform {
namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

// The bytes of `name` whose plain byte order is NaturalLess's order up to
// its final tie-break, appended to `key`. A letter becomes its folded self.
// A run of digits becomes '0', then the count of its digits without leading
// zeros (one byte below 255, else 255 and four bytes), then those digits:
// two runs compare by value, and against a letter the run's '0' orders
// exactly as any of its digits would, since no other character lies
// between '0' and '9'.
void AppendNaturalKey(std::string_view name, std::string& key) {
    for (size_t i = 0; i < name.size();) {
        if (!IsDigit(name[i])) {
            key += FoldCase(name[i++]);
            continue;
        }
        while (i < name.size() && name[i] == '0') ++i;
        const size_t start = i;
        while (i < name.size() && IsDigit(name[i])) ++i;
        const size_t digits = i - start;
        key += '0';
        if (digits < 255) {
            key += static_cast<char>(digits);
        } else {
            key += static_cast<char>(255);
            for (int shift = 24; shift >= 0; shift -= 8)
                key += static_cast<char>((digits >> shift) & 0xFF);
        }
        key.append(name.substr(start, digits));
    }
}

[[noreturn]] void FolderFailure(const BytePath& folder, int error) {
    const std::string reason = ErrnoText(error);
    throw PathFailure("Cannot read the folder \"" + folder + "\": " + reason, reason);
}

}  // namespace

std::vector<std::string> ReadFolderEntries(const BytePath& folder, EntryKind kind,
                                           const FileMasks* masks) {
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
    struct stat self;
    if (fstatat(dirfd(dir.get()), ".", &self, 0) != 0) FolderFailure(folder, errno);
    std::vector<std::string> names;
    for (;;) {
        // readdir keeps errno at its end: a failed stat of a dangling link or a
        // loop before it must not pass for a read error.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) break;
        const char* name = entry->d_name;
        if (name[0] == '.') continue;  // hidden, and the "." and ".." entries
        // Names first: a name the masks turn away needs neither a string nor a stat.
        if (masks != nullptr && !masks->matches(name)) continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // Symlinks count as what they point to; a dangling link or a loop is skipped.
            struct stat info;
            if (fstatat(dirfd(dir.get()), name, &info, 0) != 0) continue;
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == (kind == EntryKind::RegularFile ? DT_REG : DT_DIR)) names.emplace_back(name);
    }
    if (errno != 0) FolderFailure(folder, errno);
    return names;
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

bool NaturalLess(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t aStart = i, bStart = j;
            while (aStart < a.size() && a[aStart] == '0') ++aStart;
            while (bStart < b.size() && b[bStart] == '0') ++bStart;
            size_t aEnd = aStart, bEnd = bStart;
            while (aEnd < a.size() && IsDigit(a[aEnd])) ++aEnd;
            while (bEnd < b.size() && IsDigit(b[bEnd])) ++bEnd;
            if (aEnd - aStart != bEnd - bStart) return aEnd - aStart < bEnd - bStart;
            const int digits = a.compare(aStart, aEnd - aStart, b, bStart, bEnd - bStart);
            if (digits != 0) return digits < 0;
            i = std::max(aEnd, aStart);
            j = std::max(bEnd, bStart);
            continue;
        }
        const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        const auto cb = static_cast<unsigned char>(FoldCase(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return (a.size() - i) < (b.size() - j);
    return a < b;
}

void SortNaturally(std::vector<std::string>& names) {
    // All keys in one buffer, so 100,000 names cost no allocation each.
    std::string keys;
    std::vector<size_t> keyEnds;
    keyEnds.reserve(names.size());
    for (const std::string& name : names) {
        AppendNaturalKey(name, keys);
        keyEnds.push_back(keys.size());
    }
    // The first eight key bytes as one number decide most comparisons. A
    // shorter key is padded with zero bytes, which orders as its end does:
    // a zero byte only follows a digit run's '0' or lies within its count,
    // so no key has one where another key that agrees up to there ends.
    struct Entry {
        std::uint64_t head;
        std::string_view key;
        std::string* name;
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t start = i == 0 ? 0 : keyEnds[i - 1];
        const std::string_view key = std::string_view(keys).substr(start, keyEnds[i] - start);
        std::uint64_t head = 0;
        for (size_t k = 0; k < 8; ++k)
            head = head << 8 | (k < key.size() ? static_cast<unsigned char>(key[k]) : 0u);
        entries.push_back({head, key, &names[i]});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        const int order = a.key.compare(b.key);
        return order != 0 ? order < 0 : *a.name < *b.name;
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Entry& entry : entries) sorted.push_back(std::move(*entry.name));
    names = std::move(sorted);
}

}  // namespace platform

namespace platform {

bool SameFileObject(const BytePath& a, const BytePath& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform

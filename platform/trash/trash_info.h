#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The pieces of a trashed file's record that follow from its name, path and
// time alone: what info/<name>.trashinfo holds and the names it is kept under.

inline constexpr std::string_view kTrashInfoSuffix = ".trashinfo";

// Path= value: the path's bytes with every byte except unreserved ASCII
// (letters, digits, "-._~") and '/' written as %XX, so any file name,
// including one that is not UTF-8 or holds a newline, survives the round trip.
std::string PercentEncodePath(std::string_view path);

// The bytes behind a percent-encoded text (every %XX undone); none when a '%'
// is not followed by two hexadecimal digits.
std::optional<std::string> PercentDecode(std::string_view text);

// DeletionDate= value: "YYYY-MM-DDThh:mm:ss" in local time.
std::string DeletionDateText(std::time_t when);

// The whole info file for `originalPath` (absolute, or relative to the top
// folder of the file system that holds the trash).
std::string TrashInfoText(std::string_view originalPath, std::time_t deletedAt);

// The name under files/ for try number `attempt` (1, 2, ...): the name
// itself, then "stem.2.ext", "stem.3.ext", ... Names are shortened, keeping the
// extension and whole UTF-8 characters, so that the info file's name
// ("<name>.trashinfo") still fits in one path component.
std::string TrashEntryName(std::string_view name, unsigned attempt);

}  // namespace platform

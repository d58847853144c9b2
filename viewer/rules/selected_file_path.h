#pragma once

#include <string>
#include <string_view>

namespace viewer {

inline constexpr char kNativeSeparator = '/';

// Full path of the selected file from the file list's folder and file name
// (byte strings). A folder that already ends in the separator, such as a
// drive's root, gets none added; an empty name gives the folder with a
// separator at its end.
std::string SelectedFilePath(std::string_view folder, std::string_view name);

}  // namespace viewer

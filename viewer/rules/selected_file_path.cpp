/*
 * Joins folder and name as bytes; an empty folder gets the separator too, so "" and "a" give "/a".
 */
#include "viewer/rules/selected_file_path.h"

namespace viewer {

std::string SelectedFilePath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != kNativeSeparator) path += kNativeSeparator;
    path += name;
    return path;
}

}  // namespace viewer

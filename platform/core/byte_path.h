#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Paths are byte strings end to end: Linux file names need not be valid UTF-8,
// and a round trip through QString could name a different file. A QString is
// made only for display.
using BytePath = std::string;

QString DisplayText(std::string_view bytes);    // for titles and list text
BytePath FromDisplayText(const QString& text);  // for paths typed or given as text

inline constexpr char kPathSeparator = '/';

// `name` inside `folder`, with one separator between them ("/" + "a" is "/a").
BytePath JoinPath(std::string_view folder, std::string_view name);

// The folder holding `path`: "/a" for "/a/b", "/" for "/a" and "/", "." for
// a bare name.
BytePath ParentFolder(std::string_view path);

// The last part of `path`: "b" for "/a/b", the whole of a bare name.
std::string_view FileNameOf(std::string_view path);

// True when `path` is `folder` or lies inside it ("/a/b" is below "/a", "/ab"
// is not). Both are absolute and normalized.
bool IsAtOrBelow(std::string_view path, std::string_view folder);

// Of the folders `folderOf(item)` for each item of `items`, the index of the
// longest one that `path` is at or below; the last of equal ones wins (a later
// mount lies over an earlier one). -1 when none holds it.
template <typename Items, typename FolderOf>
std::ptrdiff_t IndexOfInnermostFolder(const Items& items, std::string_view path,
                                      FolderOf folderOf) {
    std::ptrdiff_t best = -1;
    std::size_t bestLength = 0;
    std::ptrdiff_t index = 0;
    for (const auto& item : items) {
        const std::string_view folder = folderOf(item);
        if (IsAtOrBelow(path, folder) && (best < 0 || folder.size() >= bestLength)) {
            best = index;
            bestLength = folder.size();
        }
        ++index;
    }
    return best;
}

// True when `path` names a folder, links followed.
bool IsFolder(const BytePath& path);

// Lexically cleaned absolute path: no ".", "..", doubled or trailing separators.
BytePath NormalizePath(std::string_view path);

}  // namespace platform

#include "platform/core/byte_path.h"

#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <vector>

namespace platform {

QString DisplayText(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

BytePath FromDisplayText(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    return BytePath(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool IsFolder(const BytePath& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

BytePath JoinPath(std::string_view folder, std::string_view name) {
    BytePath path(folder);
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    path += name;
    return path;
}

BytePath ParentFolder(std::string_view path) {
    const size_t slash = path.rfind(kPathSeparator);
    if (slash == std::string_view::npos) return ".";
    return BytePath(path.substr(0, std::max<size_t>(slash, 1)));
}

std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsAtOrBelow(std::string_view path, std::string_view folder) {
    if (folder == "/") return !path.empty() && path.front() == kPathSeparator;
    return path.starts_with(folder) &&
           (path.size() == folder.size() || path[folder.size()] == kPathSeparator);
}

BytePath NormalizePath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t end = std::min(path.find(kPathSeparator), path.size());
        const std::string_view part = path.substr(0, end);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    BytePath normalized;
    for (const std::string_view part : parts) {
        normalized += kPathSeparator;
        normalized += part;
    }
    return normalized.empty() ? BytePath(1, kPathSeparator) : normalized;
}

}  // namespace platform

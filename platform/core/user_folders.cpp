#include "platform/core/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/failure.h"

namespace platform {
namespace {

std::string_view TrimmedLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// The value of `"..."` with its backslash escapes undone; none when unquoted.
std::optional<std::string> QuotedValue(std::string_view text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string value;
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') return value;
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value.push_back(text[i]);
    }
    return std::nullopt;  // no closing quote
}

BytePath WithoutTrailingSlashes(BytePath path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The XDG base folder `variable` names, else `fallback` in the home folder:
// relative values are invalid for these variables and are ignored.
BytePath XdgBaseFolder(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    return JoinPath(HomeFolder(), fallback);
}

}  // namespace

BytePath HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

std::optional<BytePath> UserFolderIn(std::string_view userDirs, std::string_view key,
                                     const BytePath& home) {
    const std::string name = "XDG_" + std::string(key) + "_DIR";
    std::optional<BytePath> folder;
    while (!userDirs.empty()) {
        const size_t end = std::min(userDirs.find('\n'), userDirs.size());
        std::string_view line = TrimmedLeft(userDirs.substr(0, end));
        userDirs.remove_prefix(std::min(end + 1, userDirs.size()));
        if (line.substr(0, name.size()) != name) continue;
        line = TrimmedLeft(line.substr(name.size()));
        if (line.empty() || line.front() != '=') continue;
        const std::optional<std::string> value = QuotedValue(TrimmedLeft(line.substr(1)));
        if (!value) continue;
        // Only "$HOME/..." and absolute paths are allowed; the last line wins.
        if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/'))
            folder = home + value->substr(5);
        else if (!value->empty() && value->front() == '/')
            folder = *value;
    }
    if (!folder) return std::nullopt;
    BytePath path = WithoutTrailingSlashes(*folder);
    if (path == WithoutTrailingSlashes(home)) return std::nullopt;
    return path;
}

std::optional<BytePath> UserFolder(std::string_view key) {
    const BytePath home = HomeFolder();
    std::ifstream file(XdgBaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs",
                       std::ios::binary);
    if (!file) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::optional<BytePath> folder = UserFolderIn(text, key, home);
    if (folder && !IsFolder(*folder)) return std::nullopt;
    return folder;
}

BytePath ProgramStateFolder() {
    return JoinPath(XdgBaseFolder("XDG_STATE_HOME", ".local/state"), "mosaivo");
}

void CreatePrivateFolders(const BytePath& path) {
    for (size_t slash = path.find(kPathSeparator, 1);;
         slash = path.find(kPathSeparator, slash + 1)) {
        const BytePath prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throw Failure("the folder \"" + prefix + "\" can't be created: " + ErrnoText(errno));
        if (slash == BytePath::npos) return;
    }
}

}  // namespace platform

#include "tests/platform/trash/trash_test_support.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace trashtest {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedTmpfs::ScopedTmpfs(const std::string& folder) : folder_(folder) {
    if (geteuid() != 0) {
        reason_ = "mounting a second file system needs root";
        return;
    }
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") == 0;
    if (!mounted_) reason_ = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
}

ScopedTmpfs::~ScopedTmpfs() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

bool ScopedTmpfs::RemountReadOnly() const {
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ScopedHomeTrash::ScopedHomeTrash() : env_("XDG_DATA_HOME", data_.path()) {}

platform::ServiceHooks RecordMessages(std::vector<QString>& texts) {
    platform::ServiceHooks hooks;
    hooks.messageBox = [&texts](const QString& text, const QString&) { texts.push_back(text); };
    return hooks;
}

std::string Canonical(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) throw std::runtime_error("cannot resolve " + path);
    return resolved.get();
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    const std::unique_ptr<DIR, CloseDir> dir(opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string InfoText(const platform::TrashResult& result) {
    return testsupport::ReadFileBytes(result.trashFolder + "/info/" + result.entryName +
                                      ".trashinfo");
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace trashtest

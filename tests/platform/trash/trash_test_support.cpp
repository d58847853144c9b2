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

#include <QProcess>
#include <QStandardPaths>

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

ScopedMount::ScopedMount(const std::string& folder, const char* source, const char* type,
                         unsigned long flags, const char* options)
    : folder_(folder), flags_(flags) {
    if (geteuid() != 0) {
        reason_ = "mounting needs root";
        return;
    }
    mounted_ = mount(source, folder.c_str(), type, flags, options) == 0;
    if (!mounted_) reason_ = std::string("mounting failed: ") + std::strerror(errno);
}

ScopedMount::~ScopedMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

bool ScopedMount::RemountReadOnly() const {
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | (flags_ & MS_BIND),
                 nullptr) == 0;
}

ScopedTmpfs::ScopedTmpfs(const std::string& folder)
    : ScopedMount(folder, "tmpfs", "tmpfs", 0, "size=4m") {}

ScopedBindMount::ScopedBindMount(const std::string& source, const std::string& folder)
    : ScopedMount(folder, source.c_str(), nullptr, MS_BIND, nullptr) {}

ScopedHomeTrash::ScopedHomeTrash()
    : dataEnv_("XDG_DATA_HOME", data_.path()), stateEnv_("XDG_STATE_HOME", state_.path()) {}

platform::FailureReport RecordMessages(std::vector<QString>& texts) {
    return [&texts](const QString& text, const QString&) { texts.push_back(text); };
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

ToolRun RunTool(const QString& program, const QStringList& arguments, const std::string& folder,
                const std::string& input) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) return {};
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

bool Missing(const char* tool) { return QStandardPaths::findExecutable(tool).isEmpty(); }

}  // namespace trashtest

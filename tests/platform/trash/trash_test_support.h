#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/trash/file_operation.h"
#include "platform/trash/trash.h"
#include "tests/support/temp_folder.h"

namespace trashtest {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A file system mounted on a folder for the scope. Needs root; ok() is false
// (with reason()) when the mount was refused.
class ScopedMount {
  public:
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    bool RemountReadOnly() const;

  protected:
    ScopedMount(const std::string& folder, const char* source, const char* type,
                unsigned long flags, const char* options);

  private:
    std::string folder_;
    unsigned long flags_;
    bool mounted_ = false;
    std::string reason_;
};

// A small tmpfs: a second file system.
class ScopedTmpfs : public ScopedMount {
  public:
    explicit ScopedTmpfs(const std::string& folder);
};

// `source` seen again at `folder` (mount --bind): the same file system
// through a second mount.
class ScopedBindMount : public ScopedMount {
  public:
    ScopedBindMount(const std::string& source, const std::string& folder);
};

// A home trash of its own, and a state folder for the journals of moves into
// it: XDG_DATA_HOME and XDG_STATE_HOME point into fresh temporary folders (on
// the same file system as other temporary folders) for the scope.
class ScopedHomeTrash {
  public:
    ScopedHomeTrash();
    std::string trashFolder() const { return data_.path() + "/Trash"; }
    const std::string& dataHome() const { return data_.path(); }
    std::string journalFolder() const { return state_.path() + "/mosaivo"; }

  private:
    testsupport::TempFolder data_;
    testsupport::TempFolder state_;
    ScopedEnv dataEnv_;
    ScopedEnv stateEnv_;
};

// A failure report that records the texts instead of showing them.
platform::FailureReport RecordMessages(std::vector<QString>& texts);

// The folder with symlinks resolved, as the trash records paths.
std::string Canonical(const std::string& path);
// The names in a folder, without "." and "..", sorted.
std::vector<std::string> Entries(const std::string& folder);
// Writes a file at an absolute path.
std::string WriteFile(const std::string& path, const std::string& bytes);
// The info file text of a trashed entry.
std::string InfoText(const platform::TrashResult& result);
// True when something (a dangling symlink included) is at `path`.
bool Exists(const std::string& path);

// What a command-line tool printed (output and errors together) and its exit
// code, -1 when it did not run to its end.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs a tool to its end in `folder`, feeding it `input`.
ToolRun RunTool(const QString& program, const QStringList& arguments, const std::string& folder,
                const std::string& input = {});
// True when `tool` is not on PATH.
bool Missing(const char* tool);

}  // namespace trashtest

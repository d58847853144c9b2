#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

class QSocketNotifier;

namespace platform {

// What other programs did in a watched folder since the last report.
struct FolderChange {
    // Names created, written or moved in: what they hold may be new.
    std::set<std::string> written;
    // Old name to new name, for entries renamed inside the folder.
    std::map<std::string, std::string> renamed;
    // Some entry may have been added, removed or renamed.
    bool entries = false;
    // A subfolder was added, removed or renamed.
    bool subfolders = false;
    // The folder itself was removed, moved away or unmounted.
    bool folderGone = false;
    // The kernel dropped events: anything may have changed.
    bool overflowed = false;
};

// Watches one folder with inotify and reports its changes in bursts: a
// change is reported once the folder has been quiet for a moment, and never
// later than a fixed time after the first one, so unpacking thousands of
// files gives one report instead of thousands, and still within a second.
class FolderWatch : public QObject {
    Q_OBJECT
  public:
    explicit FolderWatch(std::function<void(const FolderChange&)> onChange,
                         QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches `folder` from now on instead of the one before; what the old one
    // gathered is dropped. A folder the kernel won't watch (no watches left, a
    // file system without change events) is simply not watched.
    void watch(const BytePath& folder);
    const BytePath& folder() const { return folder_; }

    // While held (a load in progress), changes are gathered but not reported;
    // the last release reports what was gathered.
    class Hold {
      public:
        explicit Hold(FolderWatch& watch);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        FolderWatch& watch_;
    };

  private:
    void readEvents();
    void note(uint32_t mask, uint32_t cookie, const std::string& name);
    void schedule();
    void report();

    std::function<void(const FolderChange&)> onChange_;
    UniqueFd inotify_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int watchId_ = -1;
    BytePath folder_;
    FolderChange gathered_;
    bool pending_ = false;
    // Names moved away, by the cookie that pairs them with their arrival.
    std::map<uint32_t, std::string> movedAway_;
    QTimer quiet_;
    QElapsedTimer sinceFirst_;
    int holds_ = 0;
};

}  // namespace platform

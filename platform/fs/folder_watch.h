#pragma once

#include <sys/types.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>

#include "platform/core/byte_path.h"
#include "platform/core/test_seam.h"
#include "platform/core/unique_fd.h"
#include "platform/fs/folder_listing.h"

class QSocketNotifier;

namespace platform {

// What other programs did in a watched folder since the last report.
struct FolderChange {
    // Names created, written or moved in: what they hold may be new.
    std::set<std::string> written;
    // Old name to new name, for entries renamed inside the folder.
    std::map<std::string, std::string> renamed;
    // Names whose entries may have come, gone or changed kind: the lists
    // follow the folder by these names alone.
    std::set<std::string> touched;
    // The folder itself was removed, moved away, unmounted, or can no longer
    // be read.
    bool folderGone = false;
    // The watch lost track of the folder (the kernel dropped events, or
    // another folder took its path) and read it afresh, off the program's
    // thread: its entries, the files in NaturalLess's order. `touched` then
    // names what changed while it read.
    std::optional<FolderEntries> relisted;
};

// What tests replace (through ScopedOverride): reading the events the kernel
// queued, to have it drop them (an overflow of its queue) on demand.
struct FolderWatchOverride {
    std::function<ssize_t(int fd, void* buffer, size_t size)> readEvents;

    static constexpr auto Members() { return std::tuple(&FolderWatchOverride::readEvents); }
};

// Watches one folder with inotify and reports its changes in bursts: a
// change is reported once the folder has been quiet for a moment, and never
// later than a fixed time after the first one, so unpacking thousands of
// files gives one report instead of thousands, and still within a second.
class FolderWatch : public QObject {
    Q_OBJECT
  public:
    explicit FolderWatch(std::function<void(FolderChange)> onChange, QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches `folder` from now on instead of the one before; what the old one
    // gathered is dropped. A folder the kernel won't watch (no watches left, a
    // file system without change events) is simply not watched. The lists
    // were read when the folder's modification time was `listedAsOf`: a
    // change before the watch began counts as one it lost track of.
    void watch(const BytePath& folder, const timespec& listedAsOf);
    const BytePath& folder() const { return folder_; }
    // True when every change to the folder reaches this watch: inotify
    // watches it, on a file system whose changes all pass through this
    // machine (a network share's need not).
    bool followsEveryChange() const { return watchId_ >= 0 && local_; }
    // True while folder() still names the folder watched, not another one
    // mounted over it or put in its place.
    bool stillWatchesItsPath() const;
    // After the mounts changed: false when folder() is gone or now on another
    // file system (unmounted, or one mounted over it), which the program
    // leaves. Another folder of the same file system in its place (put there
    // or bind-mounted) is followed as any folder put in its place: read
    // afresh, the selection kept by name.
    bool followMounts();
    // The names touched up to now, the events the kernel has queued
    // included, taken out of the next report with all it would have said of
    // them: after changing the folder itself the program brings its lists up
    // to date, and shows what it wants shown, at once.
    std::set<std::string> takeTouched();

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
    void addWatch();
    void readEvents();
    void note(uint32_t mask, uint32_t cookie, const std::string& name);
    void schedule();
    void report();
    // Another folder under the same path: watched from now on.
    bool followReplacement();
    void startReading();
    void readingDone(int reading, std::optional<FolderEntries> entries);

    std::function<void(FolderChange)> onChange_;
    UniqueFd inotify_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int watchId_ = -1;
    BytePath folder_;
    // The folder watched, by device and inode.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool local_ = false;
    FolderChange gathered_;
    bool pending_ = false;
    // Names moved away, by the cookie that pairs them with their arrival.
    std::map<uint32_t, std::string> movedAway_;
    QTimer quiet_;
    QElapsedTimer sinceFirst_;
    int holds_ = 0;
    // The folder itself went (or was replaced: told at the next report).
    bool folderLeft_ = false;
    // The kernel dropped events, or the folder was replaced: it must be read
    // again (once more when that happens while it is being read).
    bool lostTrack_ = false;
    // Counts readings started and watches begun: a reading's result counts
    // only while no newer one has started.
    int readings_ = 0;
    bool reading_ = false;
    std::set<std::string> touchedWhileReading_;
    // Last, so that it is stopped and joined before anything it reports to goes.
    std::jthread reader_;
};

}  // namespace platform

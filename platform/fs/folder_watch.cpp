#include "platform/fs/folder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include "platform/core/failure.h"
#include "platform/core/mount_table.h"
#include "platform/fs/natural_order.h"

namespace platform {
namespace {

// A burst is reported once the folder has been quiet this long...
constexpr int kQuietMs = 150;
// ...and at the latest this long after its first change.
constexpr int kLatestMs = 800;

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                    IN_EXCL_UNLINK;

ssize_t ReadEvents(int fd, void* buffer, size_t size) {
    if (const auto& replaced = Overrides<FolderWatchOverride>().readEvents)
        return replaced(fd, buffer, size);
    return read(fd, buffer, size);
}

}  // namespace

FolderWatch::FolderWatch(std::function<void(FolderChange)> onChange, QObject* parent)
    : QObject(parent),
      onChange_(std::move(onChange)),
      inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] { report(); });
    // Without inotify (no instances left) the folder is still read on every
    // visit; it just doesn't follow other programs' changes.
    if (!inotify_.valid()) return;
    notifier_ = std::make_unique<QSocketNotifier>(inotify_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::watch(const BytePath& folder, const timespec& listedAsOf) {
    folder_ = folder;
    gathered_ = {};
    movedAway_.clear();
    pending_ = false;
    quiet_.stop();
    folderLeft_ = false;
    lostTrack_ = false;
    // A reading of the folder watched before is of no use any more.
    ++readings_;
    reading_ = false;
    reader_.request_stop();
    if (watchId_ >= 0) inotify_rm_watch(inotify_.get(), watchId_);
    watchId_ = -1;
    addWatch();
    struct stat info {};
    if (watchId_ >= 0 && stat(folder_.c_str(), &info) == 0 &&
        (info.st_mtim.tv_sec != listedAsOf.tv_sec || info.st_mtim.tv_nsec != listedAsOf.tv_nsec)) {
        lostTrack_ = true;
        schedule();
    }
}

void FolderWatch::addWatch() {
    struct stat info {};
    const bool found = stat(folder_.c_str(), &info) == 0;
    device_ = found ? info.st_dev : 0;
    inode_ = found ? info.st_ino : 0;
    try {
        const MountEntry* mount = MountOfPath(ReadMountTable(), folder_);
        local_ = mount != nullptr && !MayStopAnswering(*mount);
    } catch (const Failure&) {
        local_ = false;
    }
    // The same folder again gets its old id back: a watch per inode.
    if (inotify_.valid())
        watchId_ = inotify_add_watch(inotify_.get(), folder_.c_str(), kWatchedEvents);
}

bool FolderWatch::stillWatchesItsPath() const {
    struct stat info {};
    return stat(folder_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

bool FolderWatch::followMounts() {
    struct stat info {};
    if (stat(folder_.c_str(), &info) != 0 || info.st_dev != device_) return false;
    if (!stillWatchesItsPath()) {
        folderLeft_ = true;
        schedule();
    }
    return true;
}

std::set<std::string> FolderWatch::takeTouched() {
    if (inotify_.valid()) readEvents();
    gathered_.written.clear();
    gathered_.renamed.clear();
    return std::exchange(gathered_.touched, {});
}

void FolderWatch::readEvents() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = ReadEvents(inotify_.get(), buffer.data(), buffer.size());
        if (length <= 0) break;  // EAGAIN: drained
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                lostTrack_ = true;
                schedule();
            } else if (event.wd == watchId_ && watchId_ >= 0) {
                note(event.mask, event.cookie, event.len > 0 ? std::string(name) : std::string());
            }
        }
    }
}

void FolderWatch::note(uint32_t mask, uint32_t cookie, const std::string& name) {
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
        folderLeft_ = true;
        if (mask & IN_IGNORED) watchId_ = -1;  // the kernel has dropped the watch
        schedule();
        return;
    }
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
        gathered_.touched.insert(name);
        if (reading_) touchedWhileReading_.insert(name);
    }
    if (!(mask & IN_ISDIR) && (mask & (IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO)))
        gathered_.written.insert(name);
    if (mask & IN_MOVED_FROM) movedAway_[cookie] = name;
    if (mask & IN_MOVED_TO) {
        if (const auto away = movedAway_.find(cookie); away != movedAway_.end()) {
            // A name renamed twice in one burst ends where the second rename put it.
            auto earlier =
                std::find_if(gathered_.renamed.begin(), gathered_.renamed.end(),
                             [&](const auto& rename) { return rename.second == away->second; });
            if (earlier != gathered_.renamed.end())
                earlier->second = name;
            else
                gathered_.renamed[away->second] = name;
            movedAway_.erase(away);
        }
    }
    schedule();
}

void FolderWatch::schedule() {
    if (!pending_) {
        pending_ = true;
        sinceFirst_.start();
    }
    if (holds_ > 0) return;
    const int left = std::max<int>(0, kLatestMs - static_cast<int>(sinceFirst_.elapsed()));
    quiet_.start(std::min(kQuietMs, left));
}

void FolderWatch::report() {
    if (!pending_ || holds_ > 0) return;
    if (folderLeft_ && !followReplacement()) {
        ++readings_;  // whatever is being read went with the folder
        reading_ = false;
        gathered_.folderGone = true;
    }
    folderLeft_ = false;
    if (gathered_.folderGone) lostTrack_ = false;
    if (lostTrack_ && !reading_) startReading();
    if (reading_) return;  // reported once the reading is done
    FolderChange change = std::move(gathered_);
    gathered_ = {};
    movedAway_.clear();
    pending_ = false;
    const bool nothing = change.touched.empty() && change.written.empty() &&
                         change.renamed.empty() && !change.folderGone && !change.relisted;
    if (onChange_ && !nothing) onChange_(std::move(change));
}

bool FolderWatch::followReplacement() {
    struct stat info {};
    if (stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // Moved away and back: the watch went with it and missed nothing.
    if (watchId_ >= 0 && info.st_dev == device_ && info.st_ino == inode_) return true;
    // Another folder in its place (or the same inode number given anew):
    // watched from now on, and read afresh.
    if (watchId_ >= 0) inotify_rm_watch(inotify_.get(), watchId_);
    watchId_ = -1;
    addWatch();
    lostTrack_ = true;
    return true;
}

void FolderWatch::startReading() {
    lostTrack_ = false;
    reading_ = true;
    touchedWhileReading_.clear();
    const int reading = ++readings_;
    reader_ = std::jthread([this, reading, folder = folder_](const std::stop_token& stop) {
        // Handed over whole, never copied: a million names are megabytes.
        auto entries = std::make_shared<std::optional<FolderEntries>>();
        try {
            *entries = ReadFolderEntries(folder, nullptr, stop);
            SortNaturally((*entries)->files, nullptr, stop);
        } catch (const std::exception&) {
            entries->reset();  // the folder can no longer be read
        }
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            this, [this, reading, entries] { readingDone(reading, std::move(*entries)); },
            Qt::QueuedConnection);
    });
}

void FolderWatch::readingDone(int reading, std::optional<FolderEntries> entries) {
    if (reading != readings_) return;  // a newer reading or watch took over
    reading_ = false;
    if (!lostTrack_) {  // else it lost track again while reading: read once more
        if (entries)
            gathered_.relisted = std::move(entries);
        else
            gathered_.folderGone = true;
        gathered_.touched.merge(touchedWhileReading_);
    }
    touchedWhileReading_.clear();
    schedule();
}

FolderWatch::Hold::Hold(FolderWatch& watch) : watch_(watch) {
    ++watch_.holds_;
    watch_.quiet_.stop();
}

FolderWatch::Hold::~Hold() {
    if (--watch_.holds_ == 0 && watch_.pending_) watch_.quiet_.start(0);
}

}  // namespace platform

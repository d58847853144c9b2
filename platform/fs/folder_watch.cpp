#include "platform/fs/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// A burst is reported once the folder has been quiet this long...
constexpr int kQuietMs = 150;
// ...and at the latest this long after its first change.
constexpr int kLatestMs = 800;

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                    IN_EXCL_UNLINK;

}  // namespace

FolderWatch::FolderWatch(std::function<void(const FolderChange&)> onChange, QObject* parent)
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

void FolderWatch::watch(const BytePath& folder) {
    folder_ = folder;
    gathered_ = {};
    movedAway_.clear();
    pending_ = false;
    quiet_.stop();
    if (!inotify_.valid()) return;
    if (watchId_ >= 0) inotify_rm_watch(inotify_.get(), watchId_);
    // The same folder again gets its old id back: a watch per inode.
    watchId_ = inotify_add_watch(inotify_.get(), folder.c_str(), kWatchedEvents);
}

void FolderWatch::readEvents() {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = read(inotify_.get(), buffer.data(), buffer.size());
        if (length <= 0) break;  // EAGAIN: drained
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                gathered_.overflowed = true;
                schedule();
            } else if (event.wd == watchId_ && watchId_ >= 0) {
                note(event.mask, event.cookie, event.len > 0 ? std::string(name) : std::string());
            }
        }
    }
}

void FolderWatch::note(uint32_t mask, uint32_t cookie, const std::string& name) {
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
        gathered_.folderGone = true;
        if (mask & IN_IGNORED) watchId_ = -1;  // the kernel has dropped the watch
        schedule();
        return;
    }
    if (mask & IN_ISDIR) {
        gathered_.subfolders = true;
        schedule();
        return;
    }
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) gathered_.entries = true;
    if (mask & (IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO)) gathered_.written.insert(name);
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
    FolderChange change = std::move(gathered_);
    gathered_ = {};
    movedAway_.clear();
    pending_ = false;
    if (onChange_) onChange_(change);
}

FolderWatch::Hold::Hold(FolderWatch& watch) : watch_(watch) {
    ++watch_.holds_;
    watch_.quiet_.stop();
}

FolderWatch::Hold::~Hold() {
    if (--watch_.holds_ == 0 && watch_.pending_) watch_.quiet_.start(0);
}

}  // namespace platform

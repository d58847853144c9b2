#include "platform/core/mount_watch.h"

#include <fcntl.h>

#include <QSocketNotifier>

namespace platform {
namespace {

constexpr int kSettleMs = 200;

}  // namespace

MountWatch::MountWatch(std::function<void()> onChange, QObject* parent)
    : QObject(parent),
      onChange_(std::move(onChange)),
      mountInfo_(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (onChange_) onChange_();
    });
    // Without the table (no /proc) the drive list is still read when opened.
    if (!mountInfo_.valid()) return;
    notifier_ = std::make_unique<QSocketNotifier>(mountInfo_.get(), QSocketNotifier::Exception);
    // The poll itself clears the flag, so each change is reported once.
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        if (!settle_.isActive()) settle_.start();
    });
}

MountWatch::~MountWatch() = default;

}  // namespace platform

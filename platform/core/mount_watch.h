#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/core/unique_fd.h"

class QSocketNotifier;

namespace platform {

// Tells when a file system is mounted or unmounted in this process's view.
// The kernel flags /proc/self/mountinfo as exceptional (POLLPRI) after every
// change to the mount table, so nothing is read until something changed. The
// changes of a moment (a desktop mounting every partition of a stick) are told
// once, a moment later.
class MountWatch : public QObject {
    Q_OBJECT
  public:
    explicit MountWatch(std::function<void()> onChange, QObject* parent = nullptr);
    ~MountWatch() override;

  private:
    std::function<void()> onChange_;
    UniqueFd mountInfo_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
};

}  // namespace platform

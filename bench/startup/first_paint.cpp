#include "bench/startup/first_paint.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <cstdlib>
#include <utility>

namespace bench {
namespace {

// Paints of `target` (of any widget when null) end the process once `ready`.
class FirstPaintFilter : public QObject {
  public:
    FirstPaintFilter(const QWidget* target, std::function<bool()> ready, QObject* parent)
        : QObject(parent), target_(target), ready_(std::move(ready)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && (!target_ || watched == target_) && ready_()) {
            // The paint itself counts: it is what puts the pixels in the window.
            watched->event(event);
            const char* fd = std::getenv("MOSAIVO_FIRST_PAINT_FD");
            const char byte = 1;
            if (fd != nullptr && write(std::atoi(fd), &byte, 1) != 1) std::_Exit(2);
            if (std::getenv("MOSAIVO_FIRST_PAINT_STAY") != nullptr) {
                qApp->removeEventFilter(this);
                return true;
            }
            // No teardown: the time up to the paint is what is measured.
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QWidget* target_;
    std::function<bool()> ready_;
};

}  // namespace

void ExitAtFirstPaint() {
    qApp->installEventFilter(new FirstPaintFilter(
        nullptr, [] { return true; }, qApp));
}

void ExitAtFirstPaintOf(const QWidget* widget, std::function<bool()> ready) {
    qApp->installEventFilter(new FirstPaintFilter(widget, std::move(ready), qApp));
}

}  // namespace bench

#include "bench/startup/first_paint.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <cstdlib>
#include <utility>

namespace bench {
namespace {

class FirstPaintFilter : public QObject {
  public:
    FirstPaintFilter(std::function<bool()> ready, QObject* parent)
        : QObject(parent), ready_(std::move(ready)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && (!ready_ || ready_())) {
            const char* fd = std::getenv("MOSAIVO_FIRST_PAINT_FD");
            const char byte = 1;
            if (fd != nullptr && write(std::atoi(fd), &byte, 1) != 1) std::_Exit(2);
            // No teardown: the time up to the paint is what is measured.
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool()> ready_;
};

}  // namespace

void ExitAtFirstPaint(std::function<bool()> ready) {
    qApp->installEventFilter(new FirstPaintFilter(std::move(ready), qApp));
}

}  // namespace bench

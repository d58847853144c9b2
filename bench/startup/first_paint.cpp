#include "bench/startup/first_paint.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <cstdlib>

namespace bench {
namespace {

class FirstPaintFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const char* fd = std::getenv("MOSAIVO_FIRST_PAINT_FD");
            const char byte = 1;
            if (fd != nullptr && write(std::atoi(fd), &byte, 1) != 1) std::_Exit(2);
            // No teardown: the time up to the paint is what is measured.
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ExitAtFirstPaint() { qApp->installEventFilter(new FirstPaintFilter(qApp)); }

}  // namespace bench

// The least a Qt Widgets program does before its first paint: one plain window.
#include <QApplication>
#include <QWidget>

#include "bench/startup/first_paint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::ExitAtFirstPaint();
    QWidget window;
    window.resize(581, 379);
    window.show();
    return QApplication::exec();
}

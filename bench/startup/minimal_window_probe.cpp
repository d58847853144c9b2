// The least a Qt Widgets program holds with a window as large as the
// viewer's: an empty window, maximized as the viewer starts.
#include <QApplication>
#include <QWidget>

#include "bench/startup/first_paint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::ExitAtFirstPaint();
    QWidget window;
    window.showMaximized();
    return QApplication::exec();
}

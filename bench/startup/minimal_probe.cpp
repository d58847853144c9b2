// The least a Qt Widgets program does before its first paint: the classic
// first program, one label showing one line of text in a window of its size.
// Every real program shows text, so the font set-up that text needs (the
// label's size comes from its font) is counted on both sides.
#include <QApplication>
#include <QLabel>

#include "bench/startup/first_paint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::ExitAtFirstPaint();
    QLabel label(QStringLiteral("Mosaivo"));
    label.show();
    return QApplication::exec();
}

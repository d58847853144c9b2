#include <QApplication>

#include "platform/core/program_facts.h"
#include "viewer/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mosaivo"));
    viewer::Form1 form(platform::ProgramFolder());
    form.loadAndShow();
    return QApplication::exec();
}

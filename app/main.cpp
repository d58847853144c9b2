#include <QApplication>

#include "about/show_about_dialog.h"
#include "deletion/delete_command.h"
#include "platform/core/program_facts.h"
#include "platform/core/termination_signals.h"
#include "viewer/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mosaivo"));
    platform::EndOnTerminationSignals();
    viewer::Form1 form(platform::ProgramFolder());
    deletion::InstallDeleteCommand(form);
    form.onInfoCommand = [&form] { about::ShowAboutDialog(&form); };
    form.loadAndShow();
    return QApplication::exec();
}

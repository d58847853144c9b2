#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <thread>

#include "about/show_about_dialog.h"
#include "app/form1_commands.h"
#include "platform/core/program_facts.h"
#include "platform/core/termination_signals.h"
#include "platform/core/user_folders.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/trash/trash_journal.h"
#include "viewer/command_line.h"
#include "viewer/form1.h"
#include "viewer/seams_report.h"
#include "viewer/start_folder.h"

namespace {

platform::BytePath WorkingFolder() {
    const std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    return cwd ? platform::BytePath(cwd.get()) : platform::BytePath("/");
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are the program's alone, read as bytes: a file name need
    // not be UTF-8, and none is taken for one of Qt's own options.
    const viewer::CommandLine line =
        viewer::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), WorkingFolder());
    switch (line.action) {
        case viewer::CommandLine::Action::Help:
            std::fputs(viewer::HelpText().c_str(), stdout);
            return 0;
        case viewer::CommandLine::Action::Version:
            std::fputs(viewer::VersionText().c_str(), stdout);
            return 0;
        case viewer::CommandLine::Action::Misuse:
            std::fprintf(stderr, "mosaivo: %s\nTry 'mosaivo --help' for more information.\n",
                         line.problem.c_str());
            return 2;
        case viewer::CommandLine::Action::Seams: {
            // No window: the seams are scored without a display. The
            // decoder loads its codecs while Qt starts and the files are listed.
            platform::picture::StartSeamDecoders();
            int qtArgc = 1;
            const QCoreApplication app(qtArgc, argv);
            return viewer::PrintSeams(line.paths);
        }
        case viewer::CommandLine::Action::Run:
            break;
    }
    // The decoder starts first, loading its codecs while Qt starts.
    platform::picture::StartSpareDecoders();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Mosaivo"));
    // The launcher the desktop knows the window by (Wayland's app id): its icon
    // and name in the dock and the window switcher, whatever the program file's name.
    QApplication::setDesktopFileName(QStringLiteral("mosaivo"));
    platform::EndOnTerminationSignals();
    // What a Del of an earlier run left when it was killed halfway, settled
    // off the main thread: a trash on a share that does not answer never
    // holds up the start.
    std::thread(platform::CleanUpInterruptedTrashing, platform::ProgramStateFolder()).detach();
    viewer::Form1 form(
        viewer::DefaultStartFolder(platform::ProgramFolder(), MOSAIVO_INSTALLED_BIN_DIR),
        line.path.empty() ? std::nullopt : std::optional(line.path));
    app::InstallDeleteCommand(form, app::ShowFileOperationFailures);
    form.onInfoCommand = [&form] { about::ShowAboutDialog(&form); };
    form.loadAndShow();
    return QApplication::exec();
}

// The program started on a file (as app/main.cpp does it), ending at the
// first paint that shows the file; one that fails to show ends it with 3.
#include <QApplication>
#include <cstdlib>

#include "app/form1_commands.h"
#include "bench/startup/first_paint.h"
#include "platform/core/program_facts.h"
#include "platform/picture/client/decoder_start.h"
#include "viewer/form1.h"
#include "viewer/rules/titles.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const platform::BytePath file = argv[1];
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Mosaivo"));
    // Pictures are decoded by this build's helper, beside the program.
    const platform::ScopedOverride<platform::picture::DecoderOverrides> decoder(
        {.program = MOSAIVO_BINARY_DIR "/mosaivo-decoder", .baseDeadline = {}});
    viewer::Form1 form(platform::ProgramFolder(), file);
    app::InstallDeleteCommand(form, app::ShowFileOperationFailures);
    bench::ExitAtFirstPaint([&] {
        if (form.windowTitle() == viewer::FailureTitle()) std::_Exit(3);
        return form.windowTitle().contains(platform::DisplayText(file));
    });
    form.loadAndShow();
    return QApplication::exec();
}

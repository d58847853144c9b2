// The program's own start on a picture file named on its command line (as
// app/main.cpp does it), ending at the first paint of the window's tiles.
#include <QApplication>

#include "app/form1_commands.h"
#include "bench/startup/first_paint.h"
#include "platform/core/program_facts.h"
#include "platform/core/test_seam.h"
#include "platform/picture/client/decoder_start.h"
#include "viewer/form1.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // Pictures are decoded by this build's helper.
    const platform::ScopedOverride<platform::picture::DecoderOverrides> decoder(
        {.program = MOSAIVO_BINARY_DIR "/mosaivo-decoder", .baseDeadline = {}});
    platform::picture::StartSpareDecoders();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Mosaivo"));
    const QString file = QString::fromLocal8Bit(argv[1]);
    viewer::Form1 form(platform::ProgramFolder(), platform::BytePath(argv[1]));
    bench::ExitAtFirstPaintOf(&form.surface(), [&] { return form.windowTitle().contains(file); });
    app::InstallDeleteCommand(form, app::ShowFileOperationFailures);
    form.loadAndShow();
    return QApplication::exec();
}

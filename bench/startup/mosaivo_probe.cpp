// The program's own start-up (as app/main.cpp does it), ending at its first paint.
#include <QApplication>

#include "app/form1_commands.h"
#include "bench/startup/first_paint.h"
#include "platform/core/program_facts.h"
#include "platform/core/test_seam.h"
#include "platform/picture/client/decoder_start.h"
#include "viewer/form1.h"

int main(int argc, char** argv) {
    // Pictures are decoded by this build's helper.
    const platform::ScopedOverride<platform::picture::DecoderOverrides> decoder(
        {.program = MOSAIVO_BINARY_DIR "/mosaivo-decoder", .baseDeadline = {}});
    platform::picture::StartSpareDecoders();
    QApplication app(argc, argv);
    bench::ExitAtFirstPaint();
    QApplication::setApplicationName(QStringLiteral("Mosaivo"));
    viewer::Form1 form(platform::ProgramFolder());
    app::InstallDeleteCommand(form, app::ShowFileOperationFailures);
    form.loadAndShow();
    return QApplication::exec();
}

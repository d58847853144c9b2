// Runs every test inside one QApplication; widget tests use the offscreen
// platform unless the environment chose another.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/picture/client/decoder_start.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Tests run from folders of their own; pictures are decoded by this
    // build's helper.
    const platform::ScopedOverride<platform::picture::DecoderOverrides> decoder(
        {.program = MOSAIVO_BINARY_DIR "/mosaivo-decoder", .baseDeadline = {}});
    testing::InitGoogleMock(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    platform::picture::StopSpareDecoder();  // while the application is still there
    return failed;
}

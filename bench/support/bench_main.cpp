// Main of every benchmark program: Qt on the offscreen platform with one large
// screen, so the window gets the client sizes the measures name, and the trash
// in the benchmark's own data folder.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/support/bench_data.h"
#include "platform/picture/client/decoder_start.h"

int main(int argc, char** argv) {
    bench::UseBenchEnvironment();
    QApplication app(argc, argv);
    // Pictures are decoded by this build's helper.
    const platform::ScopedOverride<platform::picture::DecoderOverrides> decoder(
        {.program = MOSAIVO_BINARY_DIR "/mosaivo-decoder", .baseDeadline = {}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::picture::StopSpareDecoder();  // while the application is still there
    return 0;
}

// Start-up: process start to the first paint of the main window, against a
// minimal Qt Widgets program to its first paint, both started afresh; and
// started on a 4096² JPEG until its tiles are painted, against a minimal
// program that decodes it and shows it; and started on a file in a folder of
// a million until it is shown, against reading and sorting the folder. And the
// memory of the whole process tree once a small texture is shown, against a
// minimal Qt program's with a window as large, both maximized on a 1920 × 1080
// screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"
#include "bench/support/tree_memory.h"

extern char** environ;

namespace bench {
namespace {

// The probe started last, reaped after its time is taken: how long a process
// takes to go is no part of how soon it paints.
pid_t unreaped = 0;

// Reaps the last probe; throws when it did not end well.
void ReapStarted() {
    if (unreaped == 0) return;
    int status = 0;
    const bool reaped = waitpid(std::exchange(unreaped, 0), &status, 0) > 0;
    if (!reaped || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("a start-up probe did not end well");
}

// Starts `program` (with `argument`, when not empty) and waits for its
// first-paint byte; the probe ends then, and is reaped by ReapStarted.
void StartUntilFirstPaint(const std::string& program, const std::string& argument = {}) {
    ReapStarted();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const int writeEnd = dup(pipeFds[1]);  // without close-on-exec: the child's
    setenv("MOSAIVO_FIRST_PAINT_FD", std::to_string(writeEnd).c_str(), 1);
    char* argv[] = {const_cast<char*>(program.c_str()),
                    argument.empty() ? nullptr : const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    close(writeEnd);
    close(pipeFds[1]);
    char byte = 0;
    const ssize_t got = spawned == 0 ? read(pipeFds[0], &byte, 1) : -1;
    close(pipeFds[0]);
    if (spawned == 0) unreaped = child;
    if (got != 1) throw std::runtime_error(program + " did not reach its first paint");
}

struct StartLimit {
    std::string name;
    std::string probe;
    double goal;
};

// Each probe is timed alone: the one before is reaped first, untimed.
void RunStarts(benchmark::State& state, const std::string& program, const StartLimit& limit,
               const std::string& argument = {}) {
    const std::string folder = MOSAIVO_BENCH_PROBE_DIR;
    try {
        RunPaired(
            state, [&] { StartUntilFirstPaint(folder + "/" + program, argument); },
            {{limit.name, limit.goal,
              [&] { StartUntilFirstPaint(folder + "/" + limit.probe, argument); }, ReapStarted}},
            ReapStarted);
        ReapStarted();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void Startup(benchmark::State& state) {
    RunStarts(state, "mosaivo_startup_probe", {"minimal_qt", "minimal_startup_probe", 2.0});
}

void StartWithFile(benchmark::State& state) {
    const std::string file = DataSubfolder("jpeg_4096_start") + "/texture.jpg";
    EnsureTextureFile(file, {4096, 4096}, "JPEG");
    RunStarts(state, "mosaivo_file_probe", {"minimal_qt+libjpeg", "minimal_file_probe", 1.1}, file);
}

void StartOnAFileOfAMillion(benchmark::State& state) {
    try {
        constexpr int kMillion = 1'000'000;
        const std::string folder = LinkedTextureFolder(kMillion);
        LinkTexture(kMillion, kMillion / 2);
        const std::string file = folder + "/" + LinkedTextureName(kMillion / 2);
        RunPaired(
            state,
            [&] { StartUntilFirstPaint(MOSAIVO_BENCH_PROBE_DIR "/mosaivo_file_probe", file); },
            {{"readdir+sort", 1.3, [&] { benchmark::DoNotOptimize(ReadAndSortFolder(folder)); },
              ReapStarted}},
            ReapStarted);
        ReapStarted();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The memory of the whole tree of `program` (its helpers too), started afresh
// and left 3 s after its first paint to settle (the spare helpers started),
// then ended.
double TreeBytesOnceShown(const std::string& program, const std::string& argument = {}) {
    setenv("MOSAIVO_FIRST_PAINT_STAY", "1", 1);
    StartUntilFirstPaint(program, argument);
    unsetenv("MOSAIVO_FIRST_PAINT_STAY");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const pid_t shown = std::exchange(unreaped, 0);
    const double held = TreeBytes(std::to_string(shown));
    int status = 0;
    kill(shown, SIGTERM);
    if (waitpid(shown, &status, 0) != shown ||
        !(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)))
        throw std::runtime_error(program + " did not end well");
    return held;
}

void TreeIdle(benchmark::State& state) {
    const std::string file = DataSubfolder("png_64") + "/texture.png";
    EnsureTextureFile(file, {64, 64}, "PNG");
    const std::string folder = MOSAIVO_BENCH_PROBE_DIR;
    const std::string benchScreen = std::getenv("QT_QPA_PLATFORM");
    setenv("QT_QPA_PLATFORM", OffscreenPlatform({1920, 1080}).c_str(), 1);
    for (auto _ : state) {
        try {
            const double held = TreeBytesOnceShown(folder + "/mosaivo_file_probe", file);
            state.counters["tree_mb"] = held / (1 << 20);
            ReportRatio(state, "minimal_qt", 2.0, held,
                        TreeBytesOnceShown(folder + "/minimal_window_probe"));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
    }
    setenv("QT_QPA_PLATFORM", benchScreen.c_str(), 1);
}

const bool kRegistered = [] {
    RegisterMeasure("startup", 20, Startup);
    RegisterMeasure("start_file_4096", 20, StartWithFile);
    RegisterMeasure("refresh_1m", 10, StartOnAFileOfAMillion);
    benchmark::RegisterBenchmark("tree_pss_idle", TreeIdle)->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace bench

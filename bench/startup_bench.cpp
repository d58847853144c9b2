// Start-up: process start to the first paint of the main window, against a
// minimal Qt Widgets program to its first paint, both started afresh; and
// started on a file in a folder of a million, until it is shown, against
// reading and sorting the folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"

extern char** environ;

namespace bench {
namespace {

// Starts `program` (with `argument`, when not empty) and waits for its
// first-paint byte, then for its end.
void StartUntilFirstPaint(const std::string& program, const std::string& argument = {}) {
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
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    if (got != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not reach its first paint");
}

void Startup(benchmark::State& state) {
    const std::string folder = MOSAIVO_BENCH_PROBE_DIR;
    try {
        RunPaired(state, [&] { StartUntilFirstPaint(folder + "/mosaivo_startup_probe"); },
                  {{"minimal_qt", 2.0,
                    [&] { StartUntilFirstPaint(folder + "/minimal_startup_probe"); }}});
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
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
            {{"readdir+sort", 1.3, [&] { benchmark::DoNotOptimize(ReadAndSortFolder(folder)); }}});
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

const bool kRegistered = [] {
    RegisterMeasure("startup", 20, Startup);
    RegisterMeasure("refresh_1m", 10, StartOnAFileOfAMillion);
    return true;
}();

}  // namespace
}  // namespace bench

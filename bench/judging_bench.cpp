// Judging textures: zooming a large one and scoring its seams, each against
// one plain copy of its pixels; and scoring the seams of a whole folder from
// the command line, against decoding its files in one process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"
#include "platform/core/worker_pool.h"
#include "platform/picture/seams/seam_measure.h"

extern char** environ;

namespace bench {
namespace {

constexpr QSize kTexture(4096, 4096);

// Zoom Out twice on a shown texture until its tiles are drawn; Actual Size
// before each run, untimed.
void ZoomQuarter(benchmark::State& state) {
    const std::string folder = DataSubfolder("bmp_4096");
    EnsureTextureFile(folder + "/texture.bmp", kTexture, "BMP");
    ShownForm1 window(folder, {1920, 1080});
    window.show(0);
    viewer::Form1& form = window.form();
    std::vector<unsigned char> copy;
    const QImage& picture = form.picImage().picture();
    RunPaired(
        state,
        [&] {
            form.mn_ZoomOut_Click();
            form.mn_ZoomOut_Click();
        },
        {{"memcpy", 2, [&] { CopyImageBytes(picture, copy); }}},
        [&] { form.mn_ActualSize_Click(); });
    if (form.TileWidth() != 1024) state.SkipWithError("the zoom did not reach a quarter");
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

void SeamScore(benchmark::State& state) {
    const QImage texture = TextureImage(kTexture).convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned char> copy;
    RunPaired(state, [&] { benchmark::DoNotOptimize(platform::picture::MeasureSeams(texture)); },
              {{"memcpy", 1, [&] { CopyImageBytes(texture, copy); }}});
}

constexpr int kFolderTextures = 200;

std::string FolderTexture(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/tex%03d.jpg", index);
    return name;
}

// 200 JPEGs of 1024 × 1024, made once.
std::string TwoHundredTextures() {
    const std::string folder = DataSubfolder("jpeg_200");
    for (int i = 0; i < kFolderTextures; ++i)
        EnsureTextureFile(folder + FolderTexture(i), {1024, 1024}, "JPEG");
    return folder;
}

// `mosaivo --seams FOLDER` as a user runs it, its lines thrown away.
void ScoreFromTheCommandLine(const std::string& folder) {
    const std::string program = MOSAIVO_BINARY_DIR "/mosaivo";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char seams[] = "--seams";
    char* argv[] = {const_cast<char*>(program.c_str()), seams, const_cast<char*>(folder.c_str()),
                    nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("mosaivo --seams failed on " + folder);
}

// The same files decoded by libjpeg-turbo in this process, on every core.
void DecodeOnEveryCore(const std::string& folder, std::vector<JpegDecoder>& decoders) {
    platform::WorkerPool& pool = platform::WorkerPool::Shared();
    decoders.resize(static_cast<size_t>(pool.threads()));
    std::atomic<int> next{0};
    pool.run(pool.threads(), [&](int part) {
        for (int i = next++; i < kFolderTextures; i = next++)
            decoders[static_cast<size_t>(part)].decode(folder + FolderTexture(i));
    });
}

void SeamsOfAFolder(benchmark::State& state) {
    const std::string folder = TwoHundredTextures();
    std::vector<JpegDecoder> decoders;
    try {
        RunPaired(state, [&] { ScoreFromTheCommandLine(folder); },
                  {{"libjpeg_all_cores", 1.5, [&] { DecodeOnEveryCore(folder, decoders); }}});
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

const bool kRegistered = [] {
    RegisterMeasure("zoom_quarter_4096", 20, ZoomQuarter);
    RegisterMeasure("seam_score_4096", 20, SeamScore);
    RegisterMeasure("seams_folder_200", 10, SeamsOfAFolder);
    return true;
}();

}  // namespace
}  // namespace bench

// Tiling, presenting and loading: the steps of flipping through textures, each
// against the memory or decoding work it can't go below.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"
#include "platform/core/worker_pool.h"
#include "platform/picture/client/decode_ahead.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/codecs/decode_picture.h"

namespace bench {
namespace {

constexpr QSize k4k(3840, 2160);
constexpr QSize kFullHd(1920, 1080);

struct TileCase {
    const char* name;
    QSize texture;
};
constexpr TileCase kTileCases[] = {{"tile_2x1", {2, 1}},
                                   {"tile_3x3", {3, 3}},
                                   {"tile_64x64", {64, 64}},
                                   {"tile_1000x700", {1000, 700}}};

// A folder holding one picture file, made on first use.
std::string OnePictureFolder(const std::string& name, QSize size, const char* format,
                             const char* suffix) {
    const std::string folder = DataSubfolder(name);
    EnsureTextureFile(folder + "/texture." + suffix, size, format);
    return folder;
}

// Shows entry `index`, then lets the helpers decode its neighbour ahead.
void ShowAndAwaitNeighbour(ShownForm1& window, int index) {
    window.show(index);
    while (platform::picture::DecodedAheadFinished() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Until the helpers started ahead have said Ready: a click or its limit timed
// beside one starting would share the cores with it.
void AwaitSpareDecoders() {
    while (!platform::picture::SpareDecodersReady()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FailOnTrouble(benchmark::State& state, const ShownForm1& window) {
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

// A tiling writes the whole frame: one thread's memset is the classic limit,
// all the cores' at once the machine's. Beating one thread by half takes
// eight cores or more.
double TileGoalAgainstMemset() { return platform::UsableCores() >= 8 ? 0.5 : 1.0; }

// TileBackground on a 4K client area, until its paint has put the tiles in the
// window's pixels.
void Tile(benchmark::State& state, QSize texture) {
    const std::string folder = OnePictureFolder(
        "tile_" + std::to_string(texture.width()) + "x" + std::to_string(texture.height()), texture,
        "BMP", "bmp");
    ShownForm1 window(folder, k4k);
    window.show(0);
    QImage frame = window.clientSizedImage();
    RunPaired(state,
              [&] {
                  window.form().TileBackground();
                  QApplication::processEvents();
              },
              {{"memset", TileGoalAgainstMemset(), [&] { MemsetImage(frame, 0x5a); }},
               {"fill_all", 1.3, [&] { FillImageOnAllThreads(frame, 0x5a); }}});
    FailOnTrouble(state, window);
}

// The tiles reaching the window again, as after an expose: the surface's
// pending paint, as the event loop runs it after a handler, copies the tiles
// to the window's backing store and flushes it.
void Present(benchmark::State& state) {
    ShownForm1 window(OnePictureFolder("tile_64x64", {64, 64}, "BMP", "bmp"), k4k);
    window.show(0);
    const QImage frame = window.clientSizedImage();
    std::vector<unsigned char> copy;
    CopyImageBytes(frame, copy);
    RunPaired(state,
              [&] {
                  window.form().surface().refresh();
                  QApplication::processEvents();
              },
              {{"memcpy", 1.2, [&] { CopyImageBytes(frame, copy); }}});
    FailOnTrouble(state, window);
}

// A click on the file list until its picture is tiled over the window, the
// helpers started ahead ready as they are after a user's pause; the limit is
// timed with them ready too.
void LoadJpeg(benchmark::State& state) {
    const std::string folder = OnePictureFolder("jpeg_4096", {4096, 4096}, "JPEG", "jpg");
    ShownForm1 window(folder, kFullHd);
    window.show(0);
    JpegDecoder decoder;
    decoder.decode(folder + "/texture.jpg");
    RunPaired(
        state, [&] { window.show(0); },
        {{"libjpeg", 1.2, [&] { decoder.decode(folder + "/texture.jpg"); }, AwaitSpareDecoders}},
        AwaitSpareDecoders);
    FailOnTrouble(state, window);
}

void LoadBmp(benchmark::State& state) {
    const std::string folder = OnePictureFolder("bmp_4096", {4096, 4096}, "BMP", "bmp");
    ShownForm1 window(folder, kFullHd);
    window.show(0);
    std::vector<char> buffer;
    ReadWholeFile(folder + "/texture.bmp", buffer);
    RunPaired(
        state, [&] { window.show(0); },
        {{"read", 4, [&] { ReadWholeFile(folder + "/texture.bmp", buffer); }, AwaitSpareDecoders}},
        AwaitSpareDecoders);
    FailOnTrouble(state, window);
}

// Down onto a 4096² JPEG its neighbour's helper has already decoded, until
// its tiles are shown; before each run, untimed, back up and wait for the
// helper to have it ready again.
void StepAhead(benchmark::State& state) {
    const std::string folder = DataSubfolder("jpeg_4096_pair");
    for (const char* name : {"/a.jpg", "/b.jpg"})
        EnsureTextureFile(folder + name, {4096, 4096}, "JPEG");
    ShownForm1 window(folder, kFullHd);
    const QImage frame(kFullHd, QImage::Format_RGB32);
    std::vector<unsigned char> copy;
    RunPaired(
        state, [&] { window.show(1); }, {{"memcpy_frame", 3, [&] { CopyImageBytes(frame, copy); }}},
        [&] { ShowAndAwaitNeighbour(window, 0); });
    FailOnTrouble(state, window);
}

// A held key: ten Down presses 30 ms apart in a folder of 2048² JPEGs, from
// its first entry shown (its neighbour decoded ahead, as after a pause), until
// the tenth entry is shown. No viewer can show it sooner than the presses take
// (270 ms from the first to the tenth) and one decode of it after that.
void Burst(benchmark::State& state) {
    constexpr int kPresses = 10;
    constexpr std::chrono::milliseconds kRepeat{30};
    const std::string folder = DataSubfolder("jpeg_2048_folder");
    std::vector<std::string> paths;
    for (int entry = 0; entry <= kPresses + 2; ++entry) {
        paths.push_back(folder + "/tex" + std::to_string(100 + entry) + ".jpg");
        EnsureTextureFile(paths.back(), {2048, 2048}, "JPEG");
    }
    ShownForm1 window(folder, kFullHd);
    platform::FileListBox& list = window.form().FileList();
    const auto pressDown = [&] {
        QCoreApplication::postEvent(&list,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    };
    JpegDecoder decoder;
    RunPaired(
        state,
        [&] {
            QTimer repeat;
            repeat.setTimerType(Qt::PreciseTimer);
            int pressed = 0;
            QObject::connect(&repeat, &QTimer::timeout, [&] {
                pressDown();
                if (++pressed == kPresses) repeat.stop();
            });
            repeat.start(kRepeat);
            pressDown();
            ++pressed;
            const QString last = QString::fromStdString(paths[kPresses]);
            while (!window.form().windowTitle().contains(last))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        },
        {{"libjpeg+270ms", 1.2,
          [&] {
              decoder.decode(paths[kPresses]);
              std::this_thread::sleep_for((kPresses - 1) * kRepeat);
          },
          AwaitSpareDecoders}},
        [&] {
            ShowAndAwaitNeighbour(window, 0);
            AwaitSpareDecoders();
        });
    FailOnTrouble(state, window);
}

// A 1 × 1 bitmap through the helper, click to shown: the fixed cost of
// decoding in a process of its own, against the same click with the picture
// decoded here. That click is timed as one on a neighbour already decoded
// ahead (all of the click's own work, no helper's) plus the decoding of its
// file in this process. Both folders hold two such bitmaps, so both clicks
// also start decoding their neighbour ahead.
void HelperRoundTrip(benchmark::State& state) {
    const auto twoBitmaps = [](const char* name) {
        const std::string folder = DataSubfolder(name);
        for (const char* file : {"/a.bmp", "/b.bmp"})
            EnsureTextureFile(folder + file, {1, 1}, "BMP");
        return folder;
    };
    const std::string programFolder = twoBitmaps("bmp_1_pair");
    const std::string limitFolder = twoBitmaps("bmp_1_pair_in_process");
    ShownForm1 window(programFolder, kFullHd);
    ShownForm1 limitWindow(limitFolder, kFullHd);
    window.show(0);
    std::vector<char> bytes;
    RunPaired(state, [&] { window.show(0); },
              {{"in_process", 20,
                [&] {
                    limitWindow.show(1);
                    ReadWholeFile(limitFolder + "/b.bmp", bytes);
                    benchmark::DoNotOptimize(platform::picture::DecodePicture(
                        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                        "b.bmp"));
                },
                [&] { ShowAndAwaitNeighbour(limitWindow, 0); }}});
    FailOnTrouble(state, window);
    FailOnTrouble(state, limitWindow);
}

const bool kRegistered = [] {
    for (const TileCase& tile : kTileCases) RegisterMeasure(tile.name, 100, Tile, tile.texture);
    RegisterMeasure("present_4k", 100, Present);
    RegisterMeasure("load_jpeg_4096", 20, LoadJpeg);
    RegisterMeasure("load_bmp_4096", 20, LoadBmp);
    RegisterMeasure("step_ahead_4096", 20, StepAhead);
    RegisterMeasure("burst_10", 10, Burst);
    RegisterMeasure("helper_roundtrip", 30, HelperRoundTrip);
    return true;
}();

}  // namespace
}  // namespace bench

// Memory added by showing an 8192 × 8192 texture (one with alpha, one a
// JPEG), the peak that views of the one with alpha add, and the memory of the whole process tree
// (this process and the decoder's server and helpers) with a 4096 × 4096 texture shown, alone or
// with neighbours decoded ahead, against what it can't go below: the decoded
// textures and one window-sized backing image. And the memory a million
// listed names take, against their bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/bench_data.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"
#include "bench/support/tree_memory.h"
#include "platform/picture/client/decode_ahead.h"
#include "platform/picture/client/decoder_start.h"

namespace bench {
namespace {

// The resident pages of the process, and every page of the memory files it
// maps: a shown picture's memory file is mapped as drawing reads it, yet all
// of its pages are in memory, held by the mapping.
double HeldBytes() {
    std::ifstream smaps("/proc/self/smaps");
    double held = 0, size = 0;
    bool memoryFile = false;
    for (std::string line; std::getline(smaps, line);) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        double kilobytes = 0;
        if (first == "Size:") {
            fields >> size;
        } else if (first == "Rss:") {
            fields >> kilobytes;
            held += (memoryFile ? size : kilobytes) * 1024;
        } else if (first.find('-') != std::string::npos && first.back() != ':') {
            // A mapping's first line: its range, permissions, offset, device,
            // inode and name.
            std::string name;
            for (int skip = 0; skip < 4; ++skip) fields >> name;
            std::getline(fields >> std::ws, name);
            memoryFile = name.starts_with("/memfd:");
        }
    }
    return held;
}

// `count` 4096² JPEGs, the middle one shown; 3 s later, once its neighbours
// are decoded ahead and the spare helpers ready, the tree's memory.
void TreeWith4096(benchmark::State& state, int count) {
    const std::string folder = DataSubfolder("jpeg_4096_x" + std::to_string(count));
    for (int file = 0; file < count; ++file)
        EnsureTextureFile(folder + "/tex" + std::to_string(file) + ".jpg", {4096, 4096}, "JPEG");
    ShownForm1 window(folder, {1920, 1080});
    for (auto _ : state) {
        window.show(count / 2);
        const std::size_t ahead = std::min(count - 1, 2);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000 || platform::picture::DecodedAheadFinished() < ahead ||
               !platform::picture::SpareDecodersReady())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        const double picture = 4096.0 * 4096.0 * 4;
        const double limit = (1 + static_cast<double>(ahead)) * picture +
                             static_cast<double>(window.clientSizedImage().sizeInBytes());
        const double held = TreeBytes();
        state.counters["tree_mb"] = held / (1 << 20);
        ReportRatio(state, "decoded+window", 1.3, held, limit);
    }
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

// The memory a shown 8192 × 8192 picture adds, the one file in `folder`.
void Resident8192(benchmark::State& state, const std::string& folder) {
    ShownForm1 window(folder, {1920, 1080});
    window.listEveryPicture();
    for (auto _ : state) {
        const double before = HeldBytes();
        window.show(0);
        QApplication::processEvents();
        const double added = HeldBytes() - before;
        const double limit =
            8192.0 * 8192.0 * 4 + static_cast<double>(window.clientSizedImage().sizeInBytes());
        state.counters["added_mb"] = added / (1 << 20);
        ReportRatio(state, "decoded+window", 1.3, added, limit);
    }
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

// A texture with alpha, kept as the file holds it: straight, the colour
// under alpha 0 too, and no second, premultiplied copy for drawing.
void ResidentAlpha8192(benchmark::State& state) {
    const std::string folder = DataSubfolder("dds_alpha_8192");
    EnsureDdsFile(folder + "/texture.dds", {8192, 8192}, 1);
    Resident8192(state, folder);
}

void ResidentJpeg8192(benchmark::State& state) {
    const std::string folder = DataSubfolder("jpeg_8192");
    EnsureTextureFile(folder + "/texture.jpg", {8192, 8192}, "JPEG");
    Resident8192(state, folder);
}

// A field of this process's /proc status, in bytes.
double StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) * 1024;
    return 0;
}

// The most memory that zooming out of a shown 8192 × 8192 texture with
// alpha, scoring its seams and offsetting it by half add at once, with every
// page of the picture in memory before: a view and the next one made while
// it is shown, and the rows they read, against one window-sized image (a
// copy of the picture would be 32 of them).
void PeakAlphaViews8192(benchmark::State& state) {
    const std::string folder = DataSubfolder("dds_alpha_8192");
    EnsureDdsFile(folder + "/texture.dds", {8192, 8192}, 1);
    ShownForm1 window(folder, {1920, 1080});
    window.listEveryPicture();
    viewer::Form1& form = window.form();
    for (auto _ : state) {
        window.show(0);
        const QImage& picture = form.picImage().picture();
        volatile uchar touched = 0;
        for (qsizetype at = 0; at < picture.sizeInBytes(); at += 4096)
            touched = touched + picture.constBits()[at];
        // The peak starts again from what the process holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = StatusBytes("VmRSS:");
        form.mn_ZoomOut().trigger();
        form.mn_StatusBar().trigger();
        form.mn_OffsetByHalf().trigger();
        QApplication::processEvents();
        const double added = StatusBytes("VmHWM:") - before;
        state.counters["added_mb"] = added / (1 << 20);
        ReportRatio(state, "window", 3, added,
                    static_cast<double>(window.clientSizedImage().sizeInBytes()));
    }
    if (form.ZoomStep() != -1 || !form.mn_StatusBar().isChecked())
        state.SkipWithError("the view did not change");
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

// Moving from an empty folder to one of a million files, as a double click
// on it does.
void ResidentNamesMillion(benchmark::State& state) {
    constexpr int kMillion = 1'000'000;
    const std::string folder = LinkedTextureFolder(kMillion);
    double nameBytes = 0;
    for (int i = 0; i < kMillion; ++i)
        nameBytes += static_cast<double>(LinkedTextureName(i).size());
    ShownForm1 window(DataSubfolder("empty"), {1920, 1080});
    for (auto _ : state) {
        const double before = HeldBytes();
        window.form().DirList().setPath(folder);
        QApplication::processEvents();
        const double added = HeldBytes() - before;
        state.counters["added_mb"] = added / (1 << 20);
        ReportRatio(state, "name_bytes", 3.0, added, nameBytes);
    }
    if (window.form().FileList().listCount() != kMillion)
        state.SkipWithError("the folder was not listed whole");
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("rss_8192", ResidentAlpha8192)->Iterations(1);
    benchmark::RegisterBenchmark("rss_8192_jpeg", ResidentJpeg8192)->Iterations(1);
    benchmark::RegisterBenchmark("peak_views_alpha_8192", PeakAlphaViews8192)->Iterations(1);
    benchmark::RegisterBenchmark("names_1m", ResidentNamesMillion)->Iterations(1);
    benchmark::RegisterBenchmark("tree_pss_4096", TreeWith4096, 1)->Iterations(1);
    benchmark::RegisterBenchmark("tree_pss_ahead", TreeWith4096, 5)->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace bench

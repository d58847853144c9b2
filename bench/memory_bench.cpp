// Memory added by showing an 8192 × 8192 texture, against what it can't go
// below: the decoded texture and one window-sized backing image. And the
// memory a million listed names take, against their bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/bench_data.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"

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

void Resident8192(benchmark::State& state) {
    const std::string folder = DataSubfolder("jpeg_8192");
    EnsureTextureFile(folder + "/texture.jpg", {8192, 8192}, "JPEG");
    ShownForm1 window(folder, {1920, 1080});
    for (auto _ : state) {
        const double before = HeldBytes();
        window.show(0);
        QApplication::processEvents();
        const double added = HeldBytes() - before;
        const double limit =
            8192.0 * 8192.0 * 4 + window.form().surface().backingImage().sizeInBytes();
        state.counters["added_mb"] = added / (1 << 20);
        ReportRatio(state, "decoded+window", 1.3, added, limit);
    }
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
    benchmark::RegisterBenchmark("rss_8192", Resident8192)->Iterations(1);
    benchmark::RegisterBenchmark("names_1m", ResidentNamesMillion)->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace bench

// Resident memory added by showing an 8192 × 8192 texture, against what it
// can't go below: the decoded texture and one window-sized backing image.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <fstream>

#include "bench/support/bench_data.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"

namespace bench {
namespace {

double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void Resident8192(benchmark::State& state) {
    const std::string folder = DataSubfolder("jpeg_8192");
    EnsureTextureFile(folder + "/texture.jpg", {8192, 8192}, "JPEG");
    ShownForm1 window(folder, {1920, 1080});
    for (auto _ : state) {
        const double before = ResidentBytes();
        window.show(0);
        QApplication::processEvents();
        const double added = ResidentBytes() - before;
        const double limit =
            8192.0 * 8192.0 * 4 + window.form().surface().backingImage().sizeInBytes();
        state.counters["added_mb"] = added / (1 << 20);
        ReportRatio(state, "decoded+window", 1.3, added, limit);
    }
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("rss_8192", Resident8192)->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace bench

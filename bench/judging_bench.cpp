// Judging a texture: zooming a large one and scoring its seams, each against
// one plain copy of its pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"
#include "viewer/seam_measure.h"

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
    RunPaired(state, [&] { benchmark::DoNotOptimize(viewer::MeasureSeams(texture)); },
              {{"memcpy", 1, [&] { CopyImageBytes(texture, copy); }}});
}

const bool kRegistered = [] {
    RegisterMeasure("zoom_quarter_4096", 20, ZoomQuarter);
    RegisterMeasure("seam_score_4096", 20, SeamScore);
    return true;
}();

}  // namespace
}  // namespace bench

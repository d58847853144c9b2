// Changing what of a shown texture the window shows, a channel or a mip
// level, until the new tiles are drawn: against copying the picture it shows.
#include <benchmark/benchmark.h>

#include <QAction>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"

namespace bench {
namespace {

constexpr QSize kFullHd(1920, 1080);

// A folder holding one 4096 × 4096 DDS of a full mip chain, made on first use.
std::string MippedTextureFolder() {
    const std::string folder = DataSubfolder("dds_mips_4096");
    EnsureDdsFile(folder + "/texture.dds", {4096, 4096}, 13);
    return folder;
}

// A menu item that changes the view of the shown texture, from the view
// `back` restores (untimed), until the new tiles are drawn; the limit copies
// the image of the texture it then shows, level `level` of the first layer.
void ViewChange(benchmark::State& state, const std::function<QAction&(viewer::Form1&)>& change,
                const std::function<QAction&(viewer::Form1&)>& back, int level) {
    ShownForm1 window(MippedTextureFolder(), kFullHd);
    window.listEveryPicture();
    window.show(0);
    viewer::Form1& form = window.form();
    const QImage& shown = form.ShownTexture().image(level, 0);
    std::vector<unsigned char> copy;
    CopyImageBytes(shown, copy);
    RunPaired(
        state, [&] { change(form).trigger(); },
        {{"memcpy", 2.0, [&] { CopyImageBytes(shown, copy); }}}, [&] { back(form).trigger(); });
    if (form.ShownLevel() != level) state.SkipWithError("the level shown is not the one copied");
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

// Channels ▸ Alpha from the colour view of the top level.
void ChannelToAlpha(benchmark::State& state) {
    ViewChange(
        state,
        [](viewer::Form1& form) -> QAction& { return form.mn_Channel(viewer::Channel::kAlpha); },
        [](viewer::Form1& form) -> QAction& { return form.mn_Channel(viewer::Channel::kColour); },
        0);
}

// Level ▸ Next Level from the top.
void NextLevel(benchmark::State& state) {
    ViewChange(
        state, [](viewer::Form1& form) -> QAction& { return form.mn_NextLevel(); },
        [](viewer::Form1& form) -> QAction& { return form.mn_TopLevel(); }, 1);
}

const bool kRegistered = [] {
    RegisterMeasure("channel_4096", 30, ChannelToAlpha);
    RegisterMeasure("level_4096", 30, NextLevel);
    return true;
}();

}  // namespace
}  // namespace bench

// Changing what of a shown texture the window shows, a channel or a mip
// level, until the new tiles are drawn: against copying the picture it shows.
#include <benchmark/benchmark.h>

#include <QApplication>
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

void FailOnTrouble(benchmark::State& state, const ShownForm1& window) {
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
}

// Channels ▸ Alpha from the colour view; the limit copies the top level once.
void ChannelToAlpha(benchmark::State& state) {
    ShownForm1 window(MippedTextureFolder(), kFullHd);
    window.listEveryPicture();
    window.show(0);
    viewer::Form1& form = window.form();
    const QImage& picture = form.ShownTexture().image(0, 0);
    std::vector<unsigned char> copy;
    CopyImageBytes(picture, copy);
    RunPaired(
        state, [&] { form.mn_Channel(viewer::Channel::kAlpha).trigger(); },
        {{"memcpy", 2.0, [&] { CopyImageBytes(picture, copy); }}},
        [&] { form.mn_Channel(viewer::Channel::kColour).trigger(); });
    FailOnTrouble(state, window);
}

// Level ▸ Next Level from the top; the limit copies level 1 once.
void NextLevel(benchmark::State& state) {
    ShownForm1 window(MippedTextureFolder(), kFullHd);
    window.listEveryPicture();
    window.show(0);
    viewer::Form1& form = window.form();
    const QImage& levelOne = form.ShownTexture().image(1, 0);
    std::vector<unsigned char> copy;
    CopyImageBytes(levelOne, copy);
    RunPaired(
        state, [&] { form.mn_NextLevel().trigger(); },
        {{"memcpy", 2.0, [&] { CopyImageBytes(levelOne, copy); }}},
        [&] { form.mn_TopLevel().trigger(); });
    if (form.ShownLevel() != 1) state.SkipWithError("Next Level did not show level 1");
    FailOnTrouble(state, window);
}

const bool kRegistered = [] {
    RegisterMeasure("channel_4096", 30, ChannelToAlpha);
    RegisterMeasure("level_4096", 30, NextLevel);
    return true;
}();

}  // namespace
}  // namespace bench

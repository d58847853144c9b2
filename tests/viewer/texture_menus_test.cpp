// The View menu's Channels, Level and Layer on the running window: each
// re-tiles the window at once with what it chose, the title stays the
// file's, the channel stays for the run, level and layer start at the top
// for each file.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"
#include "tests/viewer/form1_fixture.h"

namespace viewer::testing {
namespace {

using namespace picturetest;

// An 8 × 8 red level over a 4 × 4 level of green and blue columns (not its
// downscale), as 32-bit BGRX texels.
std::string TwoLevelDds() {
    Bytes texels;
    for (int i = 0; i < 64; ++i) texels.u32(0xFFFF0000u);
    for (int i = 0; i < 16; ++i) texels.u32(i % 2 ? 0xFF0000FFu : 0xFF00FF00u);
    return Dds(8, 8, {kDdsRgb, {}, 32, 0xFF0000, 0xFF00, 0xFF}, texels.str(), 2);
}

QImage LevelOne(bool redChannel) {
    QImage level(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            level.setPixel(x, y,
                           redChannel ? qRgb(0, 0, 0)
                           : x % 2    ? qRgb(0, 0, 255)
                                      : qRgb(0, 255, 0));
    return level;
}

class Form1TextureMenusTest : public Form1Test {
  protected:
    void trigger(QAction& item) {
        item.trigger();
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(Form1TextureMenusTest, LevelAndChannelReTileAndTheTitleStays) {
    // Named for the filter shown at start; the content tells the format.
    folder_.write("a.bmp", TwoLevelDds());
    folder_.write("b.bmp", TwoLevelDds());
    start();
    clickEntry(0);
    const QImage classic = form_->surface().backingImage();
    const QString title = form_->windowTitle();
    EXPECT_TRUE(form_->mn_Channel(Channel::kColour).isChecked());
    EXPECT_TRUE(form_->mn_NextLevel().isEnabled());
    EXPECT_FALSE(form_->mn_PreviousLevel().isEnabled());
    EXPECT_FALSE(form_->mn_NextLayer().isEnabled());
    EXPECT_FALSE(form_->mn_Checkerboard().isEnabled());  // no alpha

    trigger(form_->mn_NextLevel());
    EXPECT_EQ(form_->ShownLevel(), 1);
    EXPECT_EQ(form_->TileWidth(), 4);
    EXPECT_EQ(form_->windowTitle(), title);
    EXPECT_FALSE(form_->mn_NextLevel().isEnabled());
    EXPECT_TRUE(tiledWith(LevelOne(false)));

    trigger(form_->mn_Channel(Channel::kRed));
    EXPECT_TRUE(tiledWith(LevelOne(true)));

    // The next file starts at its top level, in the chosen channel.
    clickEntry(1);
    EXPECT_EQ(form_->ShownLevel(), 0);
    EXPECT_TRUE(form_->mn_Channel(Channel::kRed).isChecked());
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(qRgb(255, 255, 255));
    EXPECT_TRUE(tiledWith(red));

    trigger(form_->mn_Channel(Channel::kColour));
    EXPECT_EQ(form_->surface().backingImage(), classic);
    trigger(form_->mn_NextLevel());
    trigger(form_->mn_TopLevel());
    EXPECT_EQ(form_->surface().backingImage(), classic);
}

}  // namespace
}  // namespace viewer::testing

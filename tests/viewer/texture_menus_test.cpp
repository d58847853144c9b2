// The View menu's Channels, Level, Layer and Exposure on the running window:
// each re-tiles the window at once with what it chose, the title stays the
// file's, the channel and the exposure stay for the run, level and layer
// start at the top for each file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <array>
#include <vector>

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

// A cube map of six 4 × 4 faces of straight BGRA texels: face f is all
// (40·f, 128, 255 − f, 0) but for texel (1, 2), which is opaque, and texel
// (3, 3) of alpha 0 keeps its colour.
std::string CubeDds() {
    Bytes texels;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t alpha = i == 2 * 4 + 1 ? 255 : i == 15 ? 0 : 128;
            texels.u32(alpha << 24 | std::uint32_t(40 * face) << 16 | 128u << 8 |
                       std::uint32_t(255 - face));
        }
    return Dds(4, 4, {kDdsRgb | kDdsAlphaPixels, {}, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
               texels.str(), 1, kDdsCubeMap);
}

class Form1TextureMenusTest : public Form1Test {
  protected:
    void trigger(QAction& item) {
        item.trigger();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The pointer at `position` of the client area, as the window sees it.
    void movePointer(QPoint position) {
        QMouseEvent move(QEvent::MouseMove, position, form_->surface().mapToGlobal(position),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&form_->surface(), &move);
    }
    QString texel() const { return form_->StatusBar().texel(); }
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

TEST_F(Form1TextureMenusTest, StatusBarSaysTheShownFaceAndTheTexelUnderThePointer) {
    folder_.write("a.bmp", CubeDds());
    folder_.write("b.bmp", TwoLevelDds());
    start();
    trigger(form_->mn_StatusBar());
    clickEntry(0);
    ViewStatusBar::Facts facts = form_->StatusBar().facts();
    EXPECT_EQ(facts.format, "RGBA 8-bit");
    EXPECT_EQ(facts.level, "");
    EXPECT_EQ(facts.layer, "Face +X");
    EXPECT_EQ(facts.zoom, "100 %");  // beside what the bar said before

    // Over the tiles, far from the controls: the copies start at the origin.
    const QSize client = form_->surface().size();
    const QPoint tile(client.width() / 4 * 4 - 3, client.height() / 4 * 4 - 2);  // texel (1, 2)
    movePointer(tile);
    EXPECT_EQ(texel(), QString::fromUtf8("x 1 y 2 · R 0 G 128 B 255 A 255"));
    movePointer(tile + QPoint(2, 1));
    EXPECT_EQ(texel(), QString::fromUtf8("x 3 y 3 · R 0 G 128 B 255 A 0"));

    trigger(form_->mn_NextLayer());
    EXPECT_EQ(form_->StatusBar().facts().layer, QString::fromUtf8("Face −X"));
    EXPECT_EQ(texel(), QString::fromUtf8("x 3 y 3 · R 40 G 128 B 254 A 0"));

    // Zoomed in and offset by half: the preview samples as the tiles do.
    trigger(form_->mn_ZoomIn());
    trigger(form_->mn_OffsetByHalf());
    const QPoint preview = form_->picImage().geometry().topLeft();
    movePointer(preview + QPoint(6, 1));  // tile pixel (6, 1) of 8, rolled by 4
    EXPECT_EQ(texel(), QString::fromUtf8("x 1 y 2 · R 40 G 128 B 254 A 255"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&form_->surface(), &leave);
    EXPECT_EQ(texel(), "");
    // Back from a menu, before any move: the texel where the pointer came in.
    const QPointF global = form_->surface().mapToGlobal(QPointF(preview + QPoint(6, 1)));
    QEnterEvent enter(preview + QPoint(6, 1), global, global);
    QApplication::sendEvent(&form_->surface(), &enter);
    EXPECT_EQ(texel(), QString::fromUtf8("x 1 y 2 · R 40 G 128 B 254 A 255"));
    QApplication::sendEvent(&form_->surface(), &leave);

    clickEntry(1);
    facts = form_->StatusBar().facts();
    EXPECT_EQ(facts.format, "RGB 8-bit");
    EXPECT_EQ(facts.level, QString::fromUtf8("Level 1 / 2 · 8 × 8"));
    EXPECT_EQ(facts.layer, "");
    trigger(form_->mn_NextLevel());
    EXPECT_EQ(form_->StatusBar().facts().level, QString::fromUtf8("Level 2 / 2 · 4 × 4"));
}

// Linear light of 0.25, a highlight at texel (1, 2): a linear 0.25 shows
// 137, one stop brighter 188, two 255; the readout stays the file's floats.
TEST_F(Form1TextureMenusTest, ExposureBrightensLinearLightAndTheReadoutKeepsTheFilesValues) {
    std::vector<std::array<float, 3>> light(16, {0.25f, 0.25f, 0.25f});
    light[2 * 4 + 1] = {0.25f, 1.5f, 3.0f};
    folder_.write("a.bmp", Exr(4, 4, {false, false}, light));
    folder_.write("b.bmp", TwoLevelDds());
    start();
    trigger(form_->mn_StatusBar());
    clickEntry(0);
    const auto shownAt = [](int grey) {
        QImage shown(4, 4, QImage::Format_RGB32);
        shown.fill(qRgb(grey, grey, grey));
        shown.setPixel(1, 2, qRgb(grey, 255, 255));
        return shown;
    };
    const auto exposure = [this] { return form_->StatusBar().facts().exposure; };
    const QImage classic = form_->surface().backingImage();
    EXPECT_TRUE(tiledWith(shownAt(137)));
    EXPECT_EQ(exposure(), "0 EV");
    EXPECT_FALSE(form_->mn_ResetExposure().isEnabled());

    trigger(form_->mn_Brighter());
    EXPECT_EQ(exposure(), "+1 EV");
    EXPECT_TRUE(tiledWith(shownAt(188)));
    const QImage oneStop = form_->surface().backingImage();
    trigger(form_->mn_Brighter());
    EXPECT_EQ(exposure(), "+2 EV");
    EXPECT_TRUE(tiledWith(shownAt(255)));
    const QSize client = form_->surface().size();
    movePointer({client.width() / 4 * 4 - 3, client.height() / 4 * 4 - 2});
    EXPECT_EQ(texel(), QString::fromUtf8("x 1 y 2 · R 0.250 G 1.500 B 3.000"));

    trigger(form_->mn_Darker());
    EXPECT_EQ(form_->surface().backingImage(), oneStop);
    trigger(form_->mn_ResetExposure());
    EXPECT_EQ(exposure(), "0 EV");
    EXPECT_EQ(form_->surface().backingImage(), classic);

    // Kept for the run; an 8-bit picture has no exposure to say or change.
    trigger(form_->mn_Darker());
    EXPECT_EQ(exposure(), QString::fromUtf8("−1 EV"));
    clickEntry(1);
    EXPECT_EQ(exposure(), "");
    EXPECT_FALSE(form_->mn_Brighter().isEnabled());
    EXPECT_FALSE(form_->mn_ResetExposure().isEnabled());
    clickEntry(0);
    EXPECT_EQ(exposure(), QString::fromUtf8("−1 EV"));
}

}  // namespace
}  // namespace viewer::testing

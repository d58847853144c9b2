// The main window on two screens side by side, the second with twice the
// device pixel ratio: each texel of the texture is one device pixel on both,
// the column, the preview's place and the frame keep the window's units, and
// the window is laid out again as it moves from one to the other.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <stdexcept>
#include <string>

#include "tests/viewer/form1_fixture.h"
#include "viewer/texture_view.h"

namespace viewer::testing {
namespace {

class Form1ScreensTest : public Form1Test {
  protected:
    // The screens of two_screens.json.
    static QScreen& Named(const char* name) {
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == QLatin1String(name)) return *screen;
        throw std::logic_error(std::string("no screen ") + name);
    }
    static QScreen& Classic() { return Named("classic"); }
    static QScreen& HiDpi() { return Named("hidpi"); }

    // The window restored from maximized, on the screen it started on.
    void restore() {
        form_->setFormWindowState(platform::WindowState::Normal);
        QApplication::processEvents();
    }
    // Moves the window onto `target`, its size in units kept.
    void moveTo(QScreen& target) {
        form_->move(target.geometry().topLeft() + QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form_->screen() == &target; }));
        QApplication::processEvents();
    }
    // What the preview paints, in device pixels, from its top-left.
    QImage previewPixels(QSize size) {
        return form_->picImage()
            .grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(QPoint(0, 0), size));
    }
};

class Form1ScreensSizes : public Form1ScreensTest, public ::testing::WithParamInterface<QSize> {};

// An odd size leaves the preview's last unit half filled at ratio 2.
INSTANTIATE_TEST_SUITE_P(Textures, Form1ScreensSizes,
                         ::testing::Values(QSize(64, 32), QSize(37, 23)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

TEST_P(Form1ScreensSizes, EveryTexelIsOneDevicePixelOnEitherScreen) {
    const QSize size = GetParam();
    const QImage texture = DistinctTexture(size.width(), size.height());
    SaveTexture(folder_, "a.bmp", texture);
    start();
    ASSERT_EQ(form_->screen(), &Classic());
    clickEntry(0);
    restore();
    const QImage classic = form_->surface().backingImage();
    const QRect column = form_->FileList().geometry();
    const QSize client = form_->surface().size();
    ASSERT_TRUE(tiledWith(texture));

    moveTo(HiDpi());
    EXPECT_EQ(form_->devicePixelRatio(), 2);
    EXPECT_EQ(form_->surface().size(), client);
    EXPECT_EQ(form_->surface().backingImage().size(), client * 2);
    EXPECT_EQ(form_->TileWidth(), size.width());
    EXPECT_EQ(form_->TileHeight(), size.height());
    EXPECT_TRUE(tiledWith(texture));
    EXPECT_EQ(form_->picImage().deviceSize(), size);
    EXPECT_EQ(previewPixels(size), texture);
    // The places stay in units: the column, the preview at (160, 16), the frame
    // 2 units outside the preview, whose size in units is half its pixels.
    EXPECT_EQ(form_->FileList().geometry(), column);
    EXPECT_EQ(form_->picImage().geometry(),
              QRect(160, 16, (size.width() + 1) / 2, (size.height() + 1) / 2));
    EXPECT_EQ(form_->Shape1().left, 158);
    EXPECT_EQ(form_->Shape1().top, 14);
    EXPECT_FLOAT_EQ(form_->Shape1().width, size.width() / 2.0f + 5);
    EXPECT_FLOAT_EQ(form_->Shape1().height, size.height() / 2.0f + 5);

    moveTo(Classic());
    EXPECT_EQ(form_->devicePixelRatio(), 1);
    EXPECT_EQ(form_->surface().backingImage(), classic);
    EXPECT_EQ(form_->picImage().geometry(), QRect(QPoint(160, 16), size));
    EXPECT_EQ(form_->Shape1().width, size.width() + 5);
    EXPECT_EQ(beeps_, 0);
}

TEST_F(Form1ScreensTest, ZoomStepsFromTheTrueSize) {
    const QImage texture = DistinctTexture(64, 32);
    SaveTexture(folder_, "a.bmp", texture);
    start();
    clickEntry(0);
    restore();
    moveTo(HiDpi());
    form_->mn_ZoomOut().trigger();
    EXPECT_EQ(form_->TileWidth(), 32);
    EXPECT_EQ(form_->picImage().geometry(), QRect(160, 16, 16, 8));
    EXPECT_EQ(form_->Shape1().width, 21);
    EXPECT_TRUE(tiledWith(MakeTextureView(texture, {32, 16}, false, {32, 16})));
    form_->mn_ZoomIn().trigger();
    form_->mn_ZoomIn().trigger();
    EXPECT_EQ(form_->TileWidth(), 128);
    EXPECT_EQ(form_->picImage().geometry(), QRect(160, 16, 64, 32));
    EXPECT_EQ(form_->Shape1().width, 69);
    EXPECT_TRUE(tiledWith(MakeTextureView(texture, {128, 64}, false, {128, 64})));
}

}  // namespace
}  // namespace viewer::testing

// The window's backing image follows the client area, but only as far as the
// screens can show it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>

#include "platform/forms/surface.h"

namespace {

QSize ScreensSize() {
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
    return all.size();
}

TEST(SurfaceBacking, FollowsTheClientAreaAndKeepsWhatWasDrawn) {
    platform::Surface surface;
    surface.show();
    const QSize small = ScreensSize() / 2;
    surface.resize(small);
    ASSERT_EQ(surface.backingImage().size(), small);
    surface.backingImage().setPixel(3, 4, qRgb(1, 2, 3));
    surface.resize(small + QSize(10, 10));
    EXPECT_EQ(surface.backingImage().size(), small + QSize(10, 10));
    EXPECT_EQ(surface.backingImage().pixel(3, 4), qRgb(1, 2, 3));
}

// A script may make a window of 32767 × 32767: 4 GiB of backing image.
TEST(SurfaceBacking, NeverExceedsWhatTheScreensShow) {
    platform::Surface surface;
    surface.show();
    surface.resize(32767, 32767);
    EXPECT_EQ(surface.backingImage().size(), ScreensSize());
    surface.resize(32767, 20);
    EXPECT_EQ(surface.backingImage().size(), QSize(ScreensSize().width(), 20));
}

TEST(SurfaceBacking, PaintsTheBackgroundBeyondIt) {
    platform::Surface surface;
    surface.show();
    surface.resize(ScreensSize() + QSize(40, 0));
    surface.backingImage().fill(Qt::black);
    const QImage shown = surface.grab().toImage();
    const int beyond = ScreensSize().width() + 20;
    EXPECT_EQ(shown.pixelColor(beyond, 5), surface.palette().color(QPalette::Window));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::black));
}

QImage Pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 9, y * 13, x ^ y));
    return image;
}

// The surface's pixels as its last paint left them in the window.
QImage WindowPixels(platform::Surface& surface) {
    surface.repaint();
    QApplication::processEvents();
    const auto* pixels = static_cast<const QImage*>(surface.backingStore()->paintDevice());
    return pixels->copy(QRect({0, 0}, surface.deviceSize()));
}

// Tiles are painted into the window straight from the tile, as far as they
// were drawn: a larger window shows the background beyond them, a smaller one
// cuts them off for good; the backing image, asked for, holds the same.
TEST(SurfaceTiles, PaintWhatTheBackingImageWouldHold) {
    platform::Surface surface;
    surface.show();
    surface.resize(120, 90);
    const QImage tile = Pattern({37, 23});
    surface.drawTiles(tile, 37, 23, 5, 5);
    const QColor background = surface.palette().color(QPalette::Window);
    const auto expected = [&](QSize tiled) {
        QImage image(surface.deviceSize(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               x < tiled.width() && y < tiled.height() ? tile.pixel(x % 37, y % 23)
                                                                       : background.rgb());
        return image;
    };
    EXPECT_EQ(WindowPixels(surface), expected({120, 90}));
    surface.resize(100, 110);
    surface.resize(130, 120);
    EXPECT_EQ(WindowPixels(surface), expected({100, 90}));
    EXPECT_EQ(surface.backingImage(), expected({100, 90}));
    surface.drawTiles(tile, 37, 23, 5, 6);
    surface.keepAsPixels();
    EXPECT_EQ(WindowPixels(surface), expected({130, 120}));
}

}  // namespace

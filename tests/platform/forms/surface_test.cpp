// The window's backing image follows the client area, but only as far as the
// screens can show it.
#include <gtest/gtest.h>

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

}  // namespace

// The pictures are linked into the program and load at run time.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QSet>

#include "resources/pictures.h"

namespace {

bool AllTransparent(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

TEST(about_Resources, MainWindowIconIs32PixelsIn16Colours) {
    const QImage image = resources::MainWindowIcon()
                             .pixmap(QSize(32, 32))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
}

TEST(about_Resources, DialogPicturesHaveTheirSizesAndClearAreas) {
    EXPECT_EQ(resources::AboutPicture().size(), QSize(100, 100));
    const QImage logo = resources::LogoPicture().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(logo.size(), QSize(183, 232));
    // The dialog writes the contact block and the web address over these.
    EXPECT_TRUE(AllTransparent(logo, QRect(39, 67, 143, 137)));
    EXPECT_TRUE(AllTransparent(logo, QRect(39, 215, 106, 15)));
    EXPECT_TRUE(resources::AboutDialogIcon().availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(resources::AboutDialogIcon().availableSizes().contains(QSize(32, 32)));
}

TEST(about_Resources, LinkPointerPointsWithAPaintedPixel) {
    const QCursor pointer = resources::LinkPointer();
    const QImage image = pointer.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The hot spot is a painted pixel of the topmost row: the fingertip.
    const QPoint hot = pointer.hotSpot();
    ASSERT_TRUE(image.rect().contains(hot));
    EXPECT_GT(qAlpha(image.pixel(hot)), 128);
    for (int y = 0; y < hot.y(); ++y) EXPECT_TRUE(AllTransparent(image, QRect(0, y, 32, 1))) << y;
}

}  // namespace

// The preview's backing image: shared with an opaque picture that fills the
// box, composed over the background otherwise; both give the same pixels.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <string>

#include "platform/forms/picture_box.h"

namespace {

QImage Picture(QSize size, QImage::Format format, QRgb colour) {
    QImage image(size, format);
    image.fill(colour);
    // A different corner, so a shifted or stale copy shows.
    image.setPixel(0, 0, qRgba(1, 2, 3, 255));
    return image;
}

// Straight alpha graded over the rows and colour over the columns, the
// colour kept under alpha 0: large enough to be drawn in runs of rows.
QImage GradedPicture(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, (x / 256 * 60) % 256, 200, (y * 7) % 256));
    return image;
}

// What the screen shows: the box's background, then the picture over it.
QImage Composed(const platform::PictureBox& box) {
    QImage expected(box.size(), QImage::Format_RGB32);
    expected.fill(box.palette().color(box.backgroundRole()));
    QPainter painter(&expected);
    painter.drawImage(0, 0, box.picture());
    return expected;
}

struct BoxCase {
    const char* name;
    QImage picture;
    QSize box;  // empty: the picture's own size
    bool shared;
};

void PrintTo(const BoxCase& testCase, std::ostream* out) { *out << testCase.name; }

class PictureBoxBacking : public testing::TestWithParam<BoxCase> {};

TEST_P(PictureBoxBacking, ShowsThePictureOverTheBackground) {
    platform::PictureBox box;
    box.setPicture(GetParam().picture);
    if (!GetParam().box.isEmpty()) box.resize(GetParam().box);
    box.refresh();
    EXPECT_EQ(box.backingImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(box.backingImage(), Composed(box));
    EXPECT_EQ(box.backingImage().constBits() == box.picture().constBits(), GetParam().shared);
    // The tiles are made of the same pixels.
    if (GetParam().box.isEmpty()) {
        EXPECT_EQ(box.opaquePicture(), Composed(box));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureBoxBacking,
    testing::Values(
        BoxCase{"opaque", Picture({37, 23}, QImage::Format_RGB32, qRgb(200, 10, 10)), {}, true},
        BoxCase{"translucent",
                Picture({37, 23}, QImage::Format_ARGB32_Premultiplied, qRgba(0, 60, 0, 120)),
                {},
                false},
        BoxCase{"box larger than picture",
                Picture({5, 3}, QImage::Format_RGB32, qRgb(10, 10, 200)),
                {9, 8},
                false},
        BoxCase{"large straight alpha", GradedPicture({1024, 1031}), {}, false}),
    [](const testing::TestParamInfo<BoxCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// After sharing one picture, composing the next must not write into it.
TEST(PictureBoxBacking, ComposingAfterSharingLeavesTheOldPictureAlone) {
    platform::PictureBox box;
    const QImage first = Picture({6, 4}, QImage::Format_RGB32, qRgb(1, 100, 200));
    const QImage firstCopy = first.copy();
    box.setPicture(first);
    box.refresh();
    box.setPicture(Picture({6, 4}, QImage::Format_ARGB32_Premultiplied, qRgba(50, 0, 0, 50)));
    box.refresh();
    EXPECT_EQ(first, firstCopy);
    EXPECT_EQ(box.backingImage(), Composed(box));
}

}  // namespace

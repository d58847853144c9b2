// The preview's backing image: shared with an opaque picture that fills the
// box, composed over the background otherwise, only as far as can be on
// screen; both give the same pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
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

// Room for every box here: all of it can be on screen.
constexpr QSize kRoomy(4096, 4096);

// The top-left `visible` part of `image`, at most all of it.
QImage VisiblePart(const QImage& image, QSize visible) {
    return image.copy(QRect(QPoint(0, 0), visible.boundedTo(image.size())));
}

struct BoxCase {
    const char* name;
    QImage picture;
    QSize box;  // empty: the picture's own size
    bool shared;
    QSize visible = kRoomy;
};

void PrintTo(const BoxCase& testCase, std::ostream* out) { *out << testCase.name; }

class PictureBoxBacking : public testing::TestWithParam<BoxCase> {};

TEST_P(PictureBoxBacking, ShowsThePictureOverTheBackground) {
    platform::PictureBox box;
    box.setPicture(GetParam().picture);
    if (!GetParam().box.isEmpty()) box.resize(GetParam().box);
    box.refresh(GetParam().visible);
    EXPECT_EQ(box.backingImage().format(), QImage::Format_RGB32);
    const QImage composed = Composed(box);
    EXPECT_EQ(box.backingImage(),
              GetParam().shared ? composed : VisiblePart(composed, GetParam().visible));
    EXPECT_EQ(box.backingImage().constBits() == box.picture().constBits(), GetParam().shared);
}

// Painted in a window, the box shows the same: an opaque picture is copied
// into the window's pixels at the box's place, anything else drawn.
TEST_P(PictureBoxBacking, PaintsTheSameInTheWindow) {
    QWidget window;
    auto* const box = new platform::PictureBox(&window);
    box->move(13, 7);
    box->setPicture(GetParam().picture);
    if (!GetParam().box.isEmpty()) box->resize(GetParam().box);
    window.resize(box->geometry().bottomRight().x() + 20, box->geometry().bottomRight().y() + 9);
    window.show();
    window.repaint();
    QApplication::processEvents();
    const auto* pixels = static_cast<const QImage*>(window.backingStore()->paintDevice());
    EXPECT_EQ(pixels->copy(box->geometry()).convertToFormat(QImage::Format_RGB32), Composed(*box));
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
        BoxCase{"large straight alpha", GradedPicture({1024, 1031}), {}, false},
        // Copied into a window in runs of rows on all the cores.
        BoxCase{"large opaque",
                GradedPicture({1024, 1031}).convertToFormat(QImage::Format_RGB32),
                {},
                true},
        // Only what can be on screen is drawn: an opaque picture costs
        // nothing more whole, one with alpha (here at every edge) is cut
        // down to the visible part, in runs of rows or by one painter.
        BoxCase{"opaque beyond the window",
                Picture({37, 23}, QImage::Format_RGB32, qRgb(200, 10, 10)),
                {},
                true,
                {20, 9}},
        BoxCase{"straight alpha beyond the window",
                GradedPicture({1024, 1031}),
                {},
                false,
                {701, 1029}},
        BoxCase{"straight alpha wider than the window",
                GradedPicture({1024, 1031}),
                {},
                false,
                {333, 4000}},
        BoxCase{"translucent beyond the window",
                Picture({37, 23}, QImage::Format_ARGB32_Premultiplied, qRgba(0, 60, 0, 120)),
                {},
                false,
                {36, 5}},
        BoxCase{"box larger than picture beyond the window",
                Picture({5, 3}, QImage::Format_RGB32, qRgb(10, 10, 200)),
                {9, 8},
                false,
                {7, 2}}),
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
    box.refresh(kRoomy);
    box.setPicture(Picture({6, 4}, QImage::Format_ARGB32_Premultiplied, qRgba(50, 0, 0, 50)));
    box.refresh(kRoomy);
    EXPECT_EQ(first, firstCopy);
    EXPECT_EQ(box.backingImage(), Composed(box));
}

// One window-sized part after another: the next picture is drawn whole over
// the last one's pixels, and a backing image still held elsewhere (as the
// tiles of the last change may be) keeps its own.
TEST(PictureBoxBacking, EachRefreshDrawsTheWholeVisiblePartAfresh) {
    platform::PictureBox box;
    const QSize visible(300, 200);
    box.setPicture(GradedPicture({640, 480}));
    box.refresh(visible);
    const QImage held = box.backingImage();
    const QImage heldCopy = held.copy();
    QImage clear(800, 600, QImage::Format_ARGB32);
    clear.fill(qRgba(255, 255, 255, 0));
    box.setPicture(clear);
    box.refresh(visible);
    EXPECT_EQ(held, heldCopy);
    EXPECT_EQ(box.backingImage(), VisiblePart(Composed(box), visible));
    box.setPicture(GradedPicture({1024, 1031}));
    box.refresh(visible);
    EXPECT_EQ(box.backingImage(), VisiblePart(Composed(box), visible));
}

}  // namespace

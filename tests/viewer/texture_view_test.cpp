// The zoomed and rolled views of a texture, against what each pixel must be.
#include "viewer/texture_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/qt_printers.h"

namespace viewer {
namespace {

// Smooth waves whose periods divide the texture: seamless at 100 %.
QImage SeamlessTexture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const double tau = 2 * std::numbers::pi;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by the width, not the width less one, makes column `width` equal column 0,
            // so the step across the wrap edge is one ordinary step of the wave.
            const double u = tau * x / width;
            const double v = tau * y / height;
            // The waves swing by at most 100, 90 and 50 + 40 around 128, so levels stay within 28
            // to 228 and need no clamping.
            const auto level = [](double wave) {
                return static_cast<int>(std::lround(128 + wave));
            };
            // Whole multiples of u and v keep each wave periodic. Mixing both directions in blue
            // makes rows and columns differ, so swapped axes would show.
            image.setPixel(x, y,
                           qRgb(level(100 * std::sin(u)), level(90 * std::cos(2 * v)),
                                level(50 * std::sin(u + v) + 40 * std::cos(3 * u))));
        }
    return image;
}

// The largest step of one channel between neighbouring pixels inside the
// image, and the largest across its wrap edge, in one direction.
struct Steps {
    int interior = 0;
    int wrapEdge = 0;
};

// Takes the worst channel instead of a sum, so a seam in one colour is not diluted by the others;
// alpha is left out.
int ChannelStep(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Compares along rows only, so it finds a seam between the last and first columns. For the one
// between bottom and top, callers pass the transposed image.
Steps AcrossColumns(const QImage& image) {
    Steps steps;
    const int last = image.width() - 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < last; ++x)
            steps.interior =
                std::max(steps.interior, ChannelStep(image.pixel(x, y), image.pixel(x + 1, y)));
        steps.wrapEdge =
            std::max(steps.wrapEdge, ChannelStep(image.pixel(last, y), image.pixel(0, y)));
    }
    return steps;
}

// The matrix sends (x, y) to (y, x), turning a 45 × 33 view into a 33 × 45 one whose columns are
// the old rows.
QImage Transposed(const QImage& image) { return image.transformed(QTransform(0, 1, 1, 0, 0, 0)); }

struct ShrinkCase {
    const char* name;
    QSize texture;
    QSize tile;
};

void PrintTo(const ShrinkCase& testCase, std::ostream* out) { *out << testCase.name; }

class Shrinking : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(Shrinking, ASeamlessTextureStaysSeamless) {
    const QImage texture = SeamlessTexture(GetParam().texture.width(), GetParam().texture.height());
    // The visible size equals the tile, so the whole copy comes back. A cut one would end before
    // the real wrap edge, and the seam check would compare the wrong columns.
    const QImage view = MakeTextureView(texture, GetParam().tile, false, GetParam().tile);
    ASSERT_EQ(view.size(), GetParam().tile);
    for (const QImage& image : {view, Transposed(view)}) {
        const Steps steps = AcrossColumns(image);
        // One level of rounding either way.
        EXPECT_LE(steps.wrapEdge, steps.interior + 1);
    }
}

// "half" and "third" shrink by whole factors. The other two do not: 90 / 22 is about 4.09 and 300
// / 19 about 15.8, so neighbouring view pixels share source pixels. The names become test names
// and must be unique.
INSTANTIATE_TEST_SUITE_P(Sizes, Shrinking,
                         ::testing::Values(ShrinkCase{"half", {90, 66}, {45, 33}},
                                           ShrinkCase{"quarter", {90, 66}, {22, 16}},
                                           ShrinkCase{"third", {90, 66}, {30, 22}},
                                           ShrinkCase{"sixteenth", {300, 200}, {19, 12}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shrinking, EachPixelIsTheMeanOfTheAreaItCovers) {
    QImage texture(4, 2, QImage::Format_RGB32);
    const QRgb colours[2][4] = {
        {qRgb(0, 0, 0), qRgb(100, 8, 1), qRgb(10, 20, 30), qRgb(30, 40, 50)},
        {qRgb(200, 4, 1), qRgb(100, 0, 1), qRgb(10, 20, 30), qRgb(30, 40, 50)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) texture.setPixel(x, y, colours[y][x]);
    const QImage halved = MakeTextureView(texture, {2, 1}, false, {2, 1});
    // Red is (0 + 100 + 200 + 100) / 4 = 100 and green (0 + 8 + 4 + 0) / 4 = 3. Blue is 3 / 4,
    // which must round to 1 and not be cut to 0.
    EXPECT_EQ(halved.pixel(0, 0), qRgb(100, 3, 1));
    EXPECT_EQ(halved.pixel(1, 0), qRgb(20, 30, 40));
    // Three pixels into two: the middle one counts half for each.
    QImage row(3, 1, QImage::Format_RGB32);
    row.setPixel(0, 0, qRgb(0, 0, 0));
    row.setPixel(1, 0, qRgb(100, 100, 100));
    row.setPixel(2, 0, qRgb(200, 200, 200));
    const QImage two = MakeTextureView(row, {2, 1}, false, {2, 1});
    // Each result covers one and a half pixels: (0 + 100 / 2) / 1.5 is 33.3, and (100 / 2 + 200) /
    // 1.5 is 166.7, rounded to 167.
    EXPECT_EQ(two.pixel(0, 0), qRgb(33, 33, 33));
    EXPECT_EQ(two.pixel(1, 0), qRgb(167, 167, 167));
}

// Whole-factor shrinks take a quicker way: each pixel must still be its
// block's mean, rounded half up, rolled or not, up to the largest block.
TEST(Shrinking, AWholeFactorGivesEachBlocksRoundedMean) {
    struct Case {
        QSize texture, tile;
        bool white;
    };
    // The factors differ by direction, such as 2 by 17 for 34 × 17, to catch width and height
    // being mixed up. The white 257 × 1 block has the largest channel sum, 257 × 255 = 65535, just
    // what 16 unsigned bits can hold.
    for (const Case& c : {Case{{64, 48}, {16, 12}, false}, Case{{30, 20}, {15, 20}, false},
                          Case{{34, 17}, {17, 1}, false}, Case{{20, 40}, {20, 10}, false},
                          Case{{257, 2}, {1, 2}, true}, Case{{16, 16}, {1, 1}, true}}) {
        QImage texture(c.texture, QImage::Format_RGB32);
        for (int y = 0; y < texture.height(); ++y)
            for (int x = 0; x < texture.width(); ++x)
                texture.setPixel(x, y,
                                 c.white ? qRgb(255, 255, 255)
                                         : qRgb((x * 37 + y * 11) % 256, (x * y * 7) % 256,
                                                (x ^ (y * 5)) % 256));
        // Exact only because each tile above divides its texture; a case with a remainder would
        // need a different expectation.
        const int kx = c.texture.width() / c.tile.width();
        const int ky = c.texture.height() / c.tile.height();
        for (const bool rolled : {false, true}) {
            const QImage view = MakeTextureView(texture, c.tile, rolled, c.tile);
            ASSERT_EQ(view.size(), c.tile);
            // Half is rounded down, so a tile 15 wide rolls by 7 and one 1 wide does not roll.
            const QPoint roll = rolled ? QPoint(c.tile.width() / 2, c.tile.height() / 2) : QPoint();
            for (int y = 0; y < c.tile.height(); ++y)
                for (int x = 0; x < c.tile.width(); ++x) {
                    // Undoes the roll to find the source block. The tile width is added first
                    // because % keeps a negative sign: with a tile of 16 rolled by 8, x = 3 gives
                    // (3 - 8 + 16) % 16 = 11.
                    const int blockX = (x - roll.x() + c.tile.width()) % c.tile.width();
                    const int blockY = (y - roll.y() + c.tile.height()) % c.tile.height();
                    int sums[3] = {0, 0, 0};
                    for (int v = 0; v < ky; ++v)
                        for (int u = 0; u < kx; ++u) {
                            const QRgb p = texture.pixel(blockX * kx + u, blockY * ky + v);
                            sums[0] += qRed(p);
                            sums[1] += qGreen(p);
                            sums[2] += qBlue(p);
                        }
                    const int n = kx * ky;
                    // Rounds half up in integers: with n = 4, a sum of 6 gives (12 + 4) / 8 = 2,
                    // and a sum of 5 gives 14 / 8 = 1.
                    const auto mean = [n](int sum) { return (2 * sum + n) / (2 * n); };
                    ASSERT_EQ(view.pixel(x, y), qRgb(mean(sums[0]), mean(sums[1]), mean(sums[2])))
                        << c.texture.width() << "x" << c.texture.height() << " at " << x << ", "
                        << y << (rolled ? " rolled" : "");
                }
        }
    }
}

TEST(Enlarging, RepeatsEachPixel) {
    const QImage texture = SeamlessTexture(5, 3);
    const QImage view = MakeTextureView(texture, {20, 12}, false, {20, 12});
    ASSERT_EQ(view.size(), QSize(20, 12));
    // The zoom is exactly 4 both ways, so integer division names the source: view column 7 shows
    // texture column 1. Smoothing between pixels would fail here.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(view.pixel(x, y), texture.pixel(x / 4, y / 4)) << x << ", " << y;
}

struct OffsetCase {
    const char* name;
    QSize texture;
    QSize tile;
};

void PrintTo(const OffsetCase& testCase, std::ostream* out) { *out << testCase.name; }

class OffsetByHalf : public ::testing::TestWithParam<OffsetCase> {};

// The original's four corner pixels meet in the middle of the copy, each
// seen as large as the zoom makes a pixel.
TEST_P(OffsetByHalf, PutsTheCornersInTheMiddle) {
    const QSize size = GetParam().texture;
    const QSize tile = GetParam().tile;
    const QImage texture = SeamlessTexture(size.width(), size.height());
    // The unrolled view at the same zoom is the reference, so this test checks the roll alone and
    // leaves scaling to the tests above.
    const QImage plain = MakeTextureView(texture, tile, false, tile);
    const QImage rolled = MakeTextureView(texture, tile, true, tile);
    // Rounded down for odd sizes: in a tile 7 wide, column 0 moves to 3 and column 6 to (6 + 3) %
    // 7 = 2, still side by side.
    const int midX = tile.width() / 2;
    const int midY = tile.height() / 2;
    const int right = tile.width() - 1;
    const int bottom = tile.height() - 1;
    EXPECT_EQ(rolled.pixel(midX, midY), plain.pixel(0, 0));
    EXPECT_EQ(rolled.pixel(midX - 1, midY), plain.pixel(right, 0));
    EXPECT_EQ(rolled.pixel(midX, midY - 1), plain.pixel(0, bottom));
    EXPECT_EQ(rolled.pixel(midX - 1, midY - 1), plain.pixel(right, bottom));
    // The corners alone could match by chance; this follows every pixel to its new place, wrapping
    // past the right and bottom edges.
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            ASSERT_EQ(rolled.pixel((x + midX) % tile.width(), (y + midY) % tile.height()),
                      plain.pixel(x, y));
    // At actual size nothing is scaled, so the plain view must be the texture itself. This ties
    // the reference used above to known pixels.
    if (tile == size) {
        EXPECT_EQ(plain, texture);
    }
}

// "doubled" shows that the roll counts tile pixels: 14 / 2 = 7, half a texture pixel more than
// three whole ones, which would give 6.
INSTANTIATE_TEST_SUITE_P(Zooms, OffsetByHalf,
                         ::testing::Values(OffsetCase{"actual_size_odd", {7, 5}, {7, 5}},
                                           OffsetCase{"actual_size_even", {8, 6}, {8, 6}},
                                           OffsetCase{"doubled", {7, 5}, {14, 10}},
                                           OffsetCase{"halved", {40, 30}, {20, 15}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VisiblePart, IsTheTopLeftOfTheWholeView) {
    const QImage texture = SeamlessTexture(37, 23);
    for (const bool rolled : {false, true}) {
        const QImage whole = MakeTextureView(texture, {148, 92}, rolled, {148, 92});
        // The width is cut to 100 of 148, while the height asked for, 500, exceeds the tile and
        // must end at 92 without repeating the texture.
        const QImage part = MakeTextureView(texture, {148, 92}, rolled, {100, 500});
        EXPECT_EQ(part, whole.copy(0, 0, 100, 92)) << rolled;
    }
}

// A texture that is not opaque is read a few rows at a time, drawn over the
// background (or converted, without one): each view is exactly the view of
// the whole texture drawn over it (converted) first, on one thread or many,
// zoomed in or out, rolled, cut to the window.
TEST(NotOpaque, ViewsAreThoseOfTheTextureMadeOpaqueWhole) {
    struct Case {
        QSize texture, tile;
        bool rolled;
        QSize visible;
    };
    // A visible size of 400 × 400 exceeds the small tiles, so those views come back whole; the
    // others are cut. Odd sizes make rolls and shared areas fall unevenly.
    const Case cases[] = {
        {{37, 23}, {37, 23}, true, {400, 400}},            // rolled at actual size
        {{37, 23}, {74, 46}, false, {400, 400}},           // doubled
        {{37, 23}, {592, 368}, true, {100, 90}},           // sixteen times, cut to the window
        {{38, 22}, {19, 11}, true, {400, 400}},            // halved: whole blocks
        {{37, 23}, {18, 11}, false, {400, 400}},           // halved, odd: areas shared out
        {{320, 208}, {20, 13}, true, {400, 400}},          // a sixteenth: whole blocks
        {{300, 200}, {19, 12}, true, {400, 400}},          // a sixteenth, uneven
        {{1031, 1029}, {2062, 2058}, true, {1920, 1080}},  // on many threads
        {{1030, 1028}, {515, 514}, true, {300, 200}},
        {{1031, 1029}, {515, 514}, false, {1920, 1080}},
    };
    const QColor background(212, 208, 200);
    for (const Case& c : cases) {
        const QImage translucent =
            picturetest::TranslucentPicture(c.texture.width(), c.texture.height());
        const std::string name = std::to_string(c.texture.width()) + " to " +
                                 std::to_string(c.tile.width()) + (c.rolled ? " rolled" : "");
        // Runs both the picture's own format and 16 bits per channel, since the rows are read from
        // the stored format. The expected view starts from a texture already drawn over the
        // background, so its alpha plays no part.
        for (const QImage& texture :
             {translucent, translucent.convertToFormat(QImage::Format_RGBA64)})
            EXPECT_EQ(MakeTextureView(texture, c.tile, c.rolled, c.visible, background),
                      MakeTextureView(picturetest::DrawnOver(texture, background), c.tile, c.rolled,
                                      c.visible))
                << name << " of format " << texture.format();
        // As the decoder helper holds a picture with alpha.
        const QImage premultiplied =
            translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // No background is passed here, so the expected picture comes from converting the whole
        // texture to RGB32 instead of drawing it over a colour.
        EXPECT_EQ(MakeTextureView(premultiplied, c.tile, c.rolled, c.visible),
                  MakeTextureView(premultiplied.convertToFormat(QImage::Format_RGB32), c.tile,
                                  c.rolled, c.visible))
            << name << " premultiplied";
    }
}

}  // namespace
}  // namespace viewer

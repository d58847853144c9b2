// The seam scores of textures that tile without a seam, whatever their
// pattern and wherever its lines fall, and of textures with a visible one.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/seams/seam_measure.h"
#include "tests/platform/picture/picture_fixtures.h"

namespace platform::picture {
namespace {

QImage Rolled(const QImage& image, int dx, int dy) {
    QImage rolled(image.size(), QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rolled.setPixel(x, y, image.pixel(((x - dx) % w + w) % w, ((y - dy) % h + h) % h));
    return rolled;
}

// Value noise: random grey levels (tinted) on a lattice of `cell` pixels,
// eased between lattice points. The lattice repeats after `period` cells, so
// a texture of `period` cells across tiles without a seam, while a smaller
// window of a longer period is a crop of a larger field.
QImage ValueNoise(QSize size, int cell, QSize period, unsigned seed, int contrast = 195,
                  QPoint origin = {}) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(-contrast / 2, contrast / 2);
    std::vector<int> lattice(static_cast<size_t>(period.width() * period.height()));
    for (int& value : lattice) value = level(random);
    const auto at = [&](int i, int j) {
        i = (i % period.width() + period.width()) % period.width();
        j = (j % period.height() + period.height()) % period.height();
        return lattice[static_cast<size_t>(j * period.width() + i)];
    };
    const auto ease = [](double t) { return t * t * (3 - 2 * t); };
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double u = double(x + origin.x()) / cell;
            const double v = double(y + origin.y()) / cell;
            const int i = static_cast<int>(std::floor(u));
            const int j = static_cast<int>(std::floor(v));
            const double s = ease(u - i);
            const double t = ease(v - j);
            const double value = (at(i, j) * (1 - s) + at(i + 1, j) * s) * (1 - t) +
                                 (at(i, j + 1) * (1 - s) + at(i + 1, j + 1) * s) * t;
            const int grey = static_cast<int>(std::lround(value));
            image.setPixel(x, y,
                           qRgb(std::clamp(150 + grey, 0, 255), std::clamp(140 + grey, 0, 255),
                                std::clamp(120 + grey, 0, 255)));
        }
    return image;
}

QImage SeamlessNoise() { return ValueNoise({256, 256}, 16, {16, 16}, 1); }
// Soft, low-contrast noise, like plaster or a photographed stone.
QImage Plaster() { return ValueNoise({256, 256}, 8, {32, 32}, 11, 50); }

// Grain: every pixel its own level.
QImage Sand() {
    std::mt19937 random(9);
    std::uniform_int_distribution<int> level(-25, 25);
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int grain = level(random);
            image.setPixel(x, y, qRgb(170 + grain, 150 + grain, 110 + grain));
        }
    return image;
}

// Dark lines `line` px wide on column 0 and row 0 of a light 32 px cell.
QImage Grid(int line) {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, x < line || y < line ? qRgb(40, 40, 50) : qRgb(220, 215, 200));
    return image;
}

// Running bond: two courses of 60 × 12 bricks, each with a darker bottom edge,
// in 4 px of mortar that starts on column 0 and row 0.
QImage Bricks() {
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const int row = y % 16;
            const int column = y < 16 ? x : (x + 32) % 64;
            const QRgb brick = row >= 14 ? qRgb(138, 52, 32) : qRgb(156, 61, 38);
            image.setPixel(x, y, row < 4 || column < 4 ? qRgb(184, 176, 160) : brick);
        }
    return image;
}

// Over-and-under strands of two colours on a dark ground.
QImage Weave() {
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool weft = (x < 16 && y >= 2 && y <= 13) || (x >= 16 && y >= 18 && y <= 29);
            const bool warp = (y < 16 && x >= 18 && x <= 29) || (y >= 16 && x >= 2 && x <= 13);
            image.setPixel(x, y,
                           warp   ? qRgb(96, 144, 176)
                           : weft ? qRgb(216, 176, 96)
                                  : qRgb(40, 56, 72));
        }
    return image;
}

QImage Gradient() {
    QImage image(256, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) image.setPixel(x, y, qRgb(x, x / 2 + 60, 255 - x));
    return image;
}

// Lit from the right: the last column `step` brighter than the first, so
// copies side by side meet at a step of light.
QImage LitFromTheRight(const QImage& image, double step) {
    QImage lit(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double gain = 1 + step * x / (image.width() - 1);
            const QRgb pixel = image.pixel(x, y);
            const auto channel = [&](int value) {
                return std::min(255, static_cast<int>(std::lround(value * gain)));
            };
            lit.setPixel(x, y,
                         qRgb(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel))));
        }
    return lit;
}

// A noise field that repeats from top to bottom but not from left to right,
// rolled by half: its left and right edges meet in the middle.
QImage SeamInTheMiddle() {
    return Rolled(ValueNoise({256, 256}, 16, {40, 16}, 5, 195, {37, 0}), 128, 0);
}

// A pattern whose colours shift by three every row: every pair of
// neighbours, the wrap edge's included, differs alike.
QImage ShiftedPattern() {
    QImage image(8, 8, QImage::Format_RGB32);
    const auto triangle = [](int k) { return 32 * std::min(k, 8 - k); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int k = (x + 3 * y) % 8;
            image.setPixel(x, y,
                           qRgb(triangle(k) + 40, 200 - triangle(k), triangle((k + 2) % 8) + 60));
        }
    return image;
}

QImage Sample(const char* name) {
    QFile file(QStringLiteral(MOSAIVO_SOURCE_DIR "/samples/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return platform::picture::DecodePicture(file.readAll(), name)
        .convertToFormat(QImage::Format_RGB32);
}

struct Case {
    std::string name;
    std::function<QImage()> texture;
    // Each axis either stays at or below `most` or reaches `least`.
    double mostH, leastH, mostV, leastV;
};

constexpr double kNone = 0;        // no lower bound
constexpr double kAny = 1e300;     // no upper bound
constexpr double kSeamless = 1.1;  // "about 1 or less"
constexpr double kSeam = 2;

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Scores : public testing::TestWithParam<Case> {};

TEST_P(Scores, AreJudgedAsTheEyeSeesThem) {
    const Case& c = GetParam();
    const QImage texture = c.texture();
    ASSERT_FALSE(texture.isNull());
    const auto scores = MeasureSeams(texture);
    ASSERT_TRUE(scores);
    const std::string seen =
        "H " + std::to_string(scores->horizontal) + ", V " + std::to_string(scores->vertical);
    RecordProperty("scores", seen);
    EXPECT_LE(scores->horizontal, c.mostH) << seen;
    EXPECT_GE(scores->horizontal, c.leastH) << seen;
    EXPECT_LE(scores->vertical, c.mostV) << seen;
    EXPECT_GE(scores->vertical, c.leastV) << seen;
}

const Case kSeamlessCase[] = {
    {"noise", SeamlessNoise, kSeamless, kNone, kSeamless, kNone},
    {"noise_rolled_a_third", [] { return Rolled(SeamlessNoise(), 85, 85); }, kSeamless, kNone,
     kSeamless, kNone},
    {"shifted_pattern", ShiftedPattern, kSeamless, kNone, kSeamless, kNone},
    {"plaster", Plaster, kSeamless, kNone, kSeamless, kNone},
    {"sand", Sand, kSeamless, kNone, kSeamless, kNone},
    {"grid_line_on_column_0", [] { return Grid(1); }, kSeamless, kNone, kSeamless, kNone},
    {"grid_rolled_a_third", [] { return Rolled(Grid(1), 11, 11); }, kSeamless, kNone, kSeamless,
     kNone},
    {"grid_rolled_by_half", [] { return Rolled(Grid(1), 16, 16); }, kSeamless, kNone, kSeamless,
     kNone},
    {"wide_grid_line_across_the_edge", [] { return Rolled(Grid(3), -1, -1); }, kSeamless, kNone,
     kSeamless, kNone},
    {"bricks_mortar_on_the_edge", Bricks, kSeamless, kNone, 1.2, kNone},
    {"bricks_mortar_across_the_edge", [] { return Rolled(Bricks(), 2, 2); }, kSeamless, kNone,
     kSeamless, kNone},
    {"bricks_rolled_a_third", [] { return Rolled(Bricks(), 21, 11); }, kSeamless, kNone, kSeamless,
     kNone},
    {"weave", Weave, kSeamless, kNone, kSeamless, kNone},
    {"weave_rolled", [] { return Rolled(Weave(), 5, 5); }, kSeamless, kNone, kSeamless, kNone},
    // A seam inside a texture is no seam where its copies meet.
    {"seam_in_the_middle", SeamInTheMiddle, kSeamless, kNone, kSeamless, kNone},
    {"flat",
     [] {
         QImage flat(64, 64, QImage::Format_RGB32);
         flat.fill(qRgb(90, 90, 90));
         return flat;
     },
     1, 1, 1, 1},
    {"sample_bricks", [] { return Sample("bricks.bmp"); }, 1.5, kNone, 1.5, kNone},
    {"sample_cobbles", [] { return Sample("cobbles.dib"); }, 1.5, kNone, 1.5, kNone},
    {"sample_stone", [] { return Sample("stone.jpg"); }, 1.5, kNone, 1.5, kNone},
    {"sample_weave", [] { return Sample("weave.gif"); }, 1.5, kNone, 1.5, kNone},
};
INSTANTIATE_TEST_SUITE_P(Seamless, Scores, testing::ValuesIn(kSeamlessCase),
                         [](const auto& info) { return info.param.name; });

const Case kSeamCase[] = {
    {"crop_of_a_noise_field",
     [] {
         return ValueNoise({256, 256}, 16, {40, 40}, 3, 195, {37, 53});
     },
     kAny, kSeam, kAny, kSeam},
    {"crop_of_a_fine_noise_field",
     [] {
         return ValueNoise({256, 256}, 6, {100, 100}, 4, 195, {37, 53});
     },
     kAny, kSeam, kAny, kSeam},
    {"gradient_left_to_right", Gradient, kAny, kSeam, kSeamless, kNone},
    {"plaster_lit_12_percent_brighter", [] { return LitFromTheRight(Plaster(), 0.12); }, kAny,
     kSeam, kSeamless, kNone},
    {"bricks_lit_12_percent_brighter", [] { return LitFromTheRight(Rolled(Bricks(), 8, 0), 0.12); },
     kAny, kSeam, 1.2, kNone},
    {"seam_rolled_from_the_middle_to_the_edge", [] { return Rolled(SeamInTheMiddle(), 128, 0); },
     kAny, kSeam, kSeamless, kNone},
    {"sample_sunset_seam", [] { return Sample("sunset-seam.bmp"); }, kSeamless, kNone, kAny, kSeam},
};
INSTANTIATE_TEST_SUITE_P(Seam, Scores, testing::ValuesIn(kSeamCase),
                         [](const auto& info) { return info.param.name; });

TEST(SeamScore, TexturesTooSmallToScore) {
    EXPECT_FALSE(MeasureSeams(QImage(2, 64, QImage::Format_RGB32)));
    EXPECT_FALSE(MeasureSeams(QImage(64, 2, QImage::Format_RGB32)));
}

// The changes of every boundary pixel by pixel, on one thread.
AxisTransitions PlainTransitions(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    const int strips = std::min(16, h);
    // Strip s holds the rows from h * s / strips on.
    std::vector<int> stripOfRow(static_cast<size_t>(h));
    std::vector<int> rows(static_cast<size_t>(strips));
    for (int s = 0; s < strips; ++s)
        for (int y = static_cast<int>(int64_t(h) * s / strips);
             y < static_cast<int>(int64_t(h) * (s + 1) / strips); ++y) {
            stripOfRow[static_cast<size_t>(y)] = s;
            ++rows[static_cast<size_t>(s)];
        }
    const auto stripOf = [&](int y) { return stripOfRow[static_cast<size_t>(y)]; };
    AxisTransitions changes{Transitions(rows, w), Transitions(rows, w)};
    std::vector<double> sums(static_cast<size_t>(strips * w * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb here = image.pixel(x, y);
            const QRgb next = image.pixel((x + 1) % w, y);
            changes.detail.at(stripOf(y), x) += std::abs(qRed(here) - qRed(next)) +
                                                std::abs(qGreen(here) - qGreen(next)) +
                                                std::abs(qBlue(here) - qBlue(next));
            double* sum = &sums[static_cast<size_t>((stripOf(y) * w + x) * 3)];
            sum[0] += qRed(here);
            sum[1] += qGreen(here);
            sum[2] += qBlue(here);
        }
    for (int strip = 0; strip < strips; ++strip)
        for (int x = 0; x < w; ++x) {
            const double* here = &sums[static_cast<size_t>((strip * w + x) * 3)];
            const double* next = &sums[static_cast<size_t>((strip * w + (x + 1) % w) * 3)];
            changes.average.at(strip, x) = std::abs(here[0] - next[0]) +
                                           std::abs(here[1] - next[1]) +
                                           std::abs(here[2] - next[2]);
        }
    return changes;
}

QImage Transposed(const QImage& image) {
    QImage turned(image.height(), image.width(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) turned.setPixel(y, x, image.pixel(x, y));
    return turned;
}

void ExpectSameChanges(const Transitions& measured, const Transitions& plain) {
    ASSERT_EQ(measured.strips(), plain.strips());
    ASSERT_EQ(measured.boundaries(), plain.boundaries());
    for (int strip = 0; strip < plain.strips(); ++strip) {
        ASSERT_EQ(measured.stripPixels(strip), plain.stripPixels(strip));
        for (int boundary = 0; boundary < plain.boundaries(); ++boundary)
            ASSERT_EQ(measured.at(strip, boundary), plain.at(strip, boundary))
                << "strip " << strip << ", boundary " << boundary;
    }
}

TEST(SeamScore, ALargeTextureOnManyThreadsCountsEveryPair) {
    // Big enough to be split among threads, with strips of uneven heights and
    // of more rows than a piece counts at once, and a width that leaves
    // pixels after the last four; rows differ a lot, so a pair left out or
    // counted twice where two runs meet shows.
    QImage texture(1031, 4133, QImage::Format_RGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            texture.setPixel(x, y, qRgb((x * 7) % 256, (y * 101) % 256, (x * y) % 251));
    const auto measured = MeasureTransitions(texture);
    ASSERT_TRUE(measured);
    const AxisTransitions across = PlainTransitions(texture);
    const AxisTransitions down = PlainTransitions(Transposed(texture));
    ExpectSameChanges(measured->across.detail, across.detail);
    ExpectSameChanges(measured->across.average, across.average);
    ExpectSameChanges(measured->down.detail, down.detail);
    ExpectSameChanges(measured->down.average, down.average);
}

// A texture that is not opaque is read a few rows at a time, drawn over the
// background (or converted, without one, as the decoder helper scores the
// premultiplied pictures it holds): it measures exactly as the whole texture
// drawn over it (converted) first, on one thread or many.
TEST(SeamScore, ATextureNotOpaqueMeasuresAsMadeOpaqueWhole) {
    const QColor background(212, 208, 200);
    for (const QSize size : {QSize(3, 3), QSize(37, 23), QSize(1031, 1029)}) {
        const QImage translucent = picturetest::TranslucentPicture(size.width(), size.height());
        struct Kind {
            const char* name;
            QImage texture;
            std::optional<QColor> background;
            QImage opaque;
        };
        const QImage premultiplied =
            translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage wide = translucent.convertToFormat(QImage::Format_RGBA64);
        for (const Kind& kind :
             {Kind{"straight", translucent, background,
                   picturetest::DrawnOver(translucent, background)},
              Kind{"16-bit", wide, background, picturetest::DrawnOver(wide, background)},
              Kind{"premultiplied", premultiplied, std::nullopt,
                   premultiplied.convertToFormat(QImage::Format_RGB32)}}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size.width()));
            const auto measured = MeasureTransitions(kind.texture, kind.background);
            const auto expected = MeasureTransitions(kind.opaque);
            ASSERT_TRUE(measured && expected);
            ExpectSameChanges(measured->across.detail, expected->across.detail);
            ExpectSameChanges(measured->across.average, expected->across.average);
            ExpectSameChanges(measured->down.detail, expected->down.detail);
            ExpectSameChanges(measured->down.average, expected->down.average);
        }
    }
}

// Changes of `perPixel` at each boundary, in every strip of 10 pixels.
Transitions Changes(int strips, const std::vector<double>& perPixel) {
    Transitions changes(std::vector<int>(static_cast<size_t>(strips), 10),
                        static_cast<int>(perPixel.size()));
    for (int strip = 0; strip < strips; ++strip)
        for (int boundary = 0; boundary < changes.boundaries(); ++boundary)
            changes.at(strip, boundary) = 10 * perPixel[static_cast<size_t>(boundary)];
    return changes;
}

double Score(const Transitions& detail, const Transitions& average) {
    return SeamScore({detail, average});
}

TEST(SeamScoreRule, NoChangeAnywhereScoresOne) {
    const Transitions none = Changes(4, std::vector<double>(8, 0));
    EXPECT_EQ(Score(none, none), 1.0);
}

TEST(SeamScoreRule, AnEdgeLikeALineOfThePatternIsNoSeam) {
    const Transitions none = Changes(4, std::vector<double>(8, 0));
    // The far side of a line on column 0, or a line of the same kind.
    EXPECT_LE(Score(Changes(4, {200, 0, 0, 0, 0, 0, 0, 200}), none), 1.0);
    EXPECT_LE(Score(Changes(4, {0, 0, 300, 0, 0, 0, 0, 200}), none), 1.0);
    // A line many times stronger is of another kind: it explains no seam.
    EXPECT_GE(Score(Changes(4, {0, 0, 600, 0, 0, 0, 0, 60}), none), 2.0);
}

TEST(SeamScoreRule, AnEdgeStrongerThanTheStrongChangesInsideIsASeam) {
    const Transitions none = Changes(4, std::vector<double>(11, 0));
    const std::vector<double> grain{20, 30, 25, 35, 20, 30, 25, 35, 20, 30};
    std::vector<double> seamless = grain, seam = grain;
    seamless.push_back(30);
    seam.push_back(90);
    EXPECT_LE(Score(Changes(4, seamless), none), 1.0);
    EXPECT_GE(Score(Changes(4, seam), none), 2.0);
}

TEST(SeamScoreRule, ASeamInOneStripOrInTheMeanColourCounts) {
    const Transitions none = Changes(4, std::vector<double>(8, 0));
    // One course of bricks has its joint on the edge, as on boundary 1; in
    // another the edge crosses a brick at a step of light.
    Transitions oneStrip = Changes(4, std::vector<double>(8, 0));
    for (const int strip : {0, 1}) oneStrip.at(strip, 1) = oneStrip.at(strip, 7) = 10 * 300;
    oneStrip.at(3, 7) = 10 * 30;
    EXPECT_GE(Score(oneStrip, none), 2.0);
    oneStrip.at(3, 7) = 0;
    EXPECT_LE(Score(oneStrip, none), 1.0);
    // Grain hides the step pixel by pixel; the strips' mean colours show it.
    const Transitions grain = Changes(4, {40, 40, 40, 40, 40, 40, 40, 40});
    EXPECT_LE(Score(grain, Changes(4, {5, 5, 5, 5, 5, 5, 5, 5})), 1.0);
    EXPECT_GE(Score(grain, Changes(4, {5, 5, 5, 5, 5, 5, 5, 30})), 2.0);
}

}  // namespace
}  // namespace platform::picture

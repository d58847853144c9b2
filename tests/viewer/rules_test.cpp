#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/failure.h"
#include "platform/picture/shared/picture_formats.h"
#include "viewer/rules/column_layout.h"
#include "viewer/rules/filters.h"
#include "viewer/rules/int16.h"
#include "viewer/rules/look_ahead.h"
#include "viewer/rules/seam_texts.h"
#include "viewer/rules/selected_file_path.h"
#include "viewer/rules/status_texts.h"
#include "viewer/rules/texel_position.h"
#include "viewer/rules/texture_facts.h"
#include "viewer/rules/tile_plan.h"
#include "viewer/rules/titles.h"
#include "viewer/rules/zoom.h"

namespace viewer {
namespace {

TEST(FilterRules, EveryLabelGivesItsPattern) {
    const std::vector<QString> expected = {
        "*.bmp", "*.gif", "*.jpg", "*.ico", "*.wmf", "*.dib", "*.gif;*.jpg;*.ico;*.bmp;*.wmf;*.dib",
        "*.*"};
    ASSERT_EQ(FilterLabels().size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(PatternFromLabel(FilterLabels()[i]), expected[i]) << i;
    EXPECT_EQ(FilterLabels()[kDefaultFilterIndex], "Graphic (*.gif;*.jpg;*.ico;*.bmp;*.wmf;*.dib)");
}

// The last entry lists each suffix of the formats the loader reads once, in
// the order of the format table, and nothing else.
TEST(FilterRules, AllPicturesListsEverySuffixOfTheFormatTable) {
    const QString label = FilterLabels().back();
    EXPECT_TRUE(label.startsWith("All Pictures (")) << label.toStdString();
    const QStringList patterns = PatternFromLabel(label).split(';');
    qsizetype at = 0;
    for (const platform::picture::PictureFormat& format : platform::picture::kPictureFormats)
        for (const std::string_view suffix : platform::picture::ListEntries(format.suffixes)) {
            ASSERT_LT(at, patterns.size());
            EXPECT_EQ(patterns[at++].toStdString(), "*." + std::string(suffix));
        }
    EXPECT_EQ(at, patterns.size());
}

TEST(FilterRules, LabelsWithoutAPatternFailOrCutAtTheFirstPair) {
    EXPECT_THROW(PatternFromLabel("no parentheses"), platform::Failure);
    EXPECT_THROW(PatternFromLabel("closed) before (open"), platform::Failure);
    EXPECT_EQ(PatternFromLabel("a (x) (y)"), "x");
    EXPECT_EQ(PatternFromLabel("()"), "");
    EXPECT_EQ(PatternFromLabel("only close)"), "only close");
    EXPECT_THROW(PatternFromLabel(QString(40000, u'a') + "(*.x)"), platform::Failure);
}

TEST(SelectedFilePathRule, AddsOneSeparator) {
    const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases = {
        {{"/", "a.bmp"}, "/a.bmp"},
        {{"/tex", "a.bmp"}, "/tex/a.bmp"},
        {{"/tex/", "a.bmp"}, "/tex/a.bmp"},
        {{"/tex", ""}, "/tex/"},
        {{"/", ""}, "/"},
        {{"/t\xff", "n\x80.bmp"}, "/t\xff/n\x80.bmp"},
    };
    for (const auto& [input, path] : cases)
        EXPECT_EQ(SelectedFilePath(input.first, input.second), path) << path;
}

TEST(TitleRules, BaseFileAndFailureTitles) {
    EXPECT_EQ(BaseTitle(), "Zelvik Mosaivo // Freeware");
    EXPECT_EQ(FileTitle("/Tex/stone.bmp", 64, 32),
              "Zelvik Mosaivo // Freeware // /Tex/stone.bmp 64x32");
    EXPECT_EQ(FileTitle("/a b/é.png", 1, 32767),
              QString::fromUtf8("Zelvik Mosaivo // Freeware // /a b/é.png 1x32767"));
    EXPECT_EQ(FailureTitle(), "Zelvik Mosaivo // Freeware [Unknown format]");
}

TEST(Int16Conversion, RoundsHalvesToEvenAndFailsOutsideTheRange) {
    const std::vector<std::pair<double, int16_t>> cases = {
        {0.0, 0},         {0.5, 0},           {1.5, 2},         {2.5, 2},          {166.5, 166},
        {167.5, 168},     {-0.5, 0},          {-1.5, -2},       {64.4, 64},        {64.6, 65},
        {32767.0, 32767}, {-32768.0, -32768}, {32767.4, 32767}, {-32768.5, -32768}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(ToInt16(value), expected) << value;
    for (double bad : {32767.5, 32768.0, -32769.0, 1e9, std::nan("")})
        EXPECT_THROW(ToInt16(bad), platform::Failure) << bad;
    EXPECT_EQ(CheckedInt16(32767), 32767);
    EXPECT_THROW(CheckedInt16(32768), platform::Failure);
    EXPECT_THROW(CheckedInt16(-32769), platform::Failure);
}

// Ahead of a step: the next that way, then the one behind; in a burst, the
// two next that way; never past either end of the list.
TEST(LookAheadRule, NextThenBehindOrTwoOnInABurst) {
    struct Case {
        int shown, count, step;
        bool burst;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {5, 10, 1, false, {6, 4}}, {5, 10, -1, false, {4, 6}}, {5, 10, 1, true, {6, 7}},
        {5, 10, -1, true, {4, 3}}, {9, 10, 1, false, {8}},     {8, 10, 1, true, {9}},
        {1, 10, -1, true, {0}},    {0, 1, 1, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntriesAhead(c.shown, c.count, c.step, c.burst), c.expected)
            << c.shown << " of " << c.count << " step " << c.step << " burst " << c.burst;
}

TEST(ColumnLayoutRules, FourHundredPixelClientArea) {
    using namespace column_layout;
    const int16_t width = ColumnWidth(145.0f);
    EXPECT_EQ(width, 145);
    const Placement drive = DriveList(width);
    EXPECT_EQ(drive.left, 6);
    EXPECT_EQ(drive.top, 6);
    EXPECT_EQ(drive.width, 145);
    EXPECT_FALSE(drive.height.has_value());
    const Placement combo = PatternCombo(width, 400, 21);
    EXPECT_EQ(combo.top, 379);
    EXPECT_FALSE(combo.height.has_value());
    const int16_t list = ListHeight(combo.top, 6, 21);
    EXPECT_EQ(list, 167);
    const Placement dir = DirList(width, 6, 21, list);
    EXPECT_EQ(dir.top, 33);
    EXPECT_EQ(dir.height, 167.0f);
    EXPECT_EQ(FileList(width, dir.top, 167, list).top, 206);
    // The file list follows the directory list's real height, not the one asked for.
    EXPECT_EQ(FileList(width, 33, 160, list).top, 199);
}

TEST(ColumnLayoutRules, ListHeightTiesAndMinimum) {
    using column_layout::ListHeight;
    EXPECT_EQ(ListHeight(380, 6, 21), 168);  // (380 - 45) / 2 = 167.5
    EXPECT_EQ(ListHeight(378, 6, 21), 166);  // 166.5
    EXPECT_EQ(ListHeight(200, 6, 21), 100);
    EXPECT_EQ(ListHeight(-500, 6, 21), 100);
}

TEST(TilePlanRules, CoversTheClientAreaWithASpareColumnAndRow) {
    // Columns at 0 ... 1024 for a 1000 px client area, rows at 0 ... 704 for 700 px.
    const TilePlan plan = MakeTilePlan(64, 64, 1000, 700);
    EXPECT_EQ(plan.columns, 17);
    EXPECT_EQ(plan.rows, 12);
}

TEST(TilePlanRules, ExactMultiplesIncludeTheLimit) {
    // x runs while x <= width + w: 0, 10, 20, 30 for a 20 px wide client area.
    const TilePlan plan = MakeTilePlan(10, 5, 20, 10);
    EXPECT_EQ(plan.columns, 4);
    EXPECT_EQ(plan.rows, 4);  // 0, 5, 10, 15
}

TEST(TilePlanRules, NarrowAndFlatTiles) {
    EXPECT_TRUE(MakeTilePlan(1, 50, 1000, 700).empty());
    EXPECT_TRUE(MakeTilePlan(0, 50, 1000, 700).empty());
    EXPECT_TRUE(MakeTilePlan(-5, 50, 1000, 700).empty());
    const TilePlan flat = MakeTilePlan(2, 1, 10, 4);
    EXPECT_EQ(flat.columns, 7);
    EXPECT_EQ(flat.rows, 6);  // one row per pixel: 0 ... 5
    EXPECT_EQ(MakeTilePlan(4, 0, 10, 4).rows, 0);
}

TEST(FrameSizeRule, AddsFiveAndFailsOnOverflow) {
    const FrameSize frame = MakeFrameSize(64, 48);
    EXPECT_EQ(frame.width, 69);
    EXPECT_EQ(frame.height, 53);
    EXPECT_EQ(MakeFrameSize(32762, 1).width, 32767);
    EXPECT_THROW(MakeFrameSize(32763, 1), platform::Failure);
    EXPECT_THROW(MakeFrameSize(1, 32767), platform::Failure);
}

// On a HiDPI screen the tile is in device pixels and the frame in the window's
// units: 5 units more than the preview's size there. The 16-bit sums stay in pixels.
TEST(FrameSizeRule, HugsAPreviewOfDevicePixelsInTheWindowsUnits) {
    const struct {
        int16_t tileWidth, tileHeight;
        double ratio;
        float width, height;
    } cases[] = {{64, 32, 2, 37, 21}, {37, 23, 2, 23.5f, 16.5f}, {96, 48, 1.5, 69, 37}};
    for (const auto& frame : cases) {
        SCOPED_TRACE(frame.ratio);
        const FrameSize size = MakeFrameSize(frame.tileWidth, frame.tileHeight, frame.ratio);
        EXPECT_FLOAT_EQ(size.width, frame.width);
        EXPECT_FLOAT_EQ(size.height, frame.height);
    }
    EXPECT_THROW(MakeFrameSize(32763, 1, 2), platform::Failure);
}

struct ZoomCase {
    const char* name;
    int32_t width, height;
    int step;
    int16_t tileWidth, tileHeight;
};

void PrintTo(const ZoomCase& testCase, std::ostream* out) { *out << testCase.name; }

class ZoomRule : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomRule, TileSizeRoundsAsTheSixteenBitRulesAndKeepsOnePixel) {
    const ZoomCase& zoom = GetParam();
    const TileSize tile = ZoomedTileSize(zoom.width, zoom.height, zoom.step);
    EXPECT_EQ(tile.width, zoom.tileWidth);
    EXPECT_EQ(tile.height, zoom.tileHeight);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomRule,
                         ::testing::Values(ZoomCase{"actual_size", 640, 480, 0, 640, 480},
                                           ZoomCase{"sixteenth_of_a_small_texture", 8, 8, -4, 1, 1},
                                           ZoomCase{"sixteenth_of_4096", 4096, 4096, -4, 256, 256},
                                           ZoomCase{"half_exact", 6, 10, -1, 3, 5},
                                           ZoomCase{"half_ties_to_even", 5, 7, -1, 2, 4},
                                           ZoomCase{"quarter_ties_to_even", 10, 14, -2, 2, 4},
                                           ZoomCase{"half_of_one_pixel", 1, 3, -1, 1, 2},
                                           ZoomCase{"sixteen_times", 2047, 1, 4, 32752, 16},
                                           ZoomCase{"largest_tile", 32767, 3, 0, 32767, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomRule, OverflowFailsAsTheSixteenBitRulesDo) {
    EXPECT_THROW(ZoomedTileSize(4096, 4096, 4), platform::Failure);
    EXPECT_THROW(ZoomedTileSize(16, 2048, 4), platform::Failure);
    // Fits, but its frame is past the 16-bit range: the loading's failure path.
    const TileSize tile = ZoomedTileSize(8191, 2, 2);
    EXPECT_EQ(tile.width, 32764);
    EXPECT_THROW(MakeFrameSize(tile.width, tile.height), platform::Failure);
}

TEST(ZoomRule, TextIsAPercentage) {
    EXPECT_EQ(ZoomText(0), "100 %");
    EXPECT_EQ(ZoomText(-2), "25 %");
    EXPECT_EQ(ZoomText(-4), "6.25 %");
    EXPECT_EQ(ZoomText(4), "1600 %");
}

TEST(StatusTexts, SeamsPositionAndSize) {
    EXPECT_EQ(SeamsText(platform::picture::SeamScores{1.04, 3.36}),
              QString::fromUtf8("Seams: H 1.0 · V 3.4"));
    EXPECT_EQ(SeamsText(std::nullopt), "");
    EXPECT_EQ(SeamReportLine(platform::picture::SeamScores{1.04, 12.26}, 512, 256, "/t/a\xff.bmp"),
              "1.0\t12.3\t512x256\t/t/a\xff.bmp\n");
    EXPECT_EQ(SeamReportLine(std::nullopt, 2, 2, "/t/dot.ico"), "-\t-\t2x2\t/t/dot.ico\n");
    EXPECT_EQ(ScoringProgressText(340, 1200), "Scoring 340 / 1200");
    EXPECT_EQ(ListPositionText(11, 340), "12 / 340");
    EXPECT_EQ(ListPositionText(-1, 340), QString::fromUtf8("– / 340"));
    EXPECT_EQ(FileSizeText(512), "512 bytes");
    EXPECT_EQ(FileSizeText(64 << 20), "64.0 MiB");
}

TEST(StatusTexts, WhatTheTextureHolds) {
    EXPECT_EQ(LevelText(1, 10, 256, 256), QString::fromUtf8("Level 2 / 10 · 256 × 256"));
    EXPECT_EQ(LevelText(0, 1, 64, 64), "");
    EXPECT_EQ(LayerText(1, 3), "Layer 2 / 3");
    EXPECT_EQ(LayerText(0, 1), "");
    const char* const faces[] = {"Face +X", "Face −X", "Face +Y", "Face −Y", "Face +Z", "Face −Z"};
    for (int face = 0; face < 6; ++face) EXPECT_EQ(FaceText(face), QString::fromUtf8(faces[face]));
    EXPECT_FALSE(LevelsCutText().isEmpty());
}

TEST(StatusTexts, TexelInTheFilesOwnValues) {
    EXPECT_EQ(TexelText({12, 40, {255, 128, 0, 255}, true, false}),
              QString::fromUtf8("x 12 y 40 · R 255 G 128 B 0 A 255"));
    EXPECT_EQ(TexelText({0, 0, {1, 2, 3, 255}, false, false}),
              QString::fromUtf8("x 0 y 0 · R 1 G 2 B 3"));
    EXPECT_EQ(TexelText({3, 4, {2.5, 0.25, 1.0 / 3, 1}, true, true}),
              QString::fromUtf8("x 3 y 4 · R 2.500 G 0.250 B 0.333 A 1.000"));
    // The brightest a float holds stays readable; below a million, as stored.
    EXPECT_EQ(TexelText({0, 0, {3.4e38, -0.5, 999999.5, 1}, false, true}),
              QString::fromUtf8("x 0 y 0 · R 3.400e+38 G -0.500 B 999999.500"));
}

TEST(StatusTexts, ExposureInStops) {
    EXPECT_EQ(ExposureText(0), "0 EV");
    EXPECT_EQ(ExposureText(2), "+2 EV");
    EXPECT_EQ(ExposureText(-1), QString::fromUtf8("−1 EV"));
}

// The texel under a tile pixel, as the zoomed and rolled view samples it.
TEST(TexelPositions, FollowZoomOffsetAndWrap) {
    struct Case {
        int x, y, tileWidth, tileHeight, textureWidth, textureHeight;
        bool rolled;
        TexelPosition expected;
    };
    const Case cases[] = {
        {3, 5, 8, 8, 8, 8, false, {3, 5}},      // actual size
        {11, 13, 8, 8, 8, 8, false, {3, 5}},    // the next copy
        {-1, -9, 8, 8, 8, 8, false, {7, 7}},    // left of and above the origin
        {5, 9, 16, 16, 8, 8, false, {2, 4}},    // zoomed in twice
        {1, 3, 4, 4, 8, 8, false, {3, 7}},      // zoomed out: the centre texel
        {0, 4, 8, 8, 8, 8, true, {4, 0}},       // rolled by half
        {0, 0, 5, 3, 5, 3, true, {3, 2}},       // odd sizes roll by ⌊n/2⌋
        {0, 0, 32, 32, 8, 8, true, {4, 4}},     // zoomed and rolled
        {20, 20, 10, 10, 1, 1, false, {0, 0}},  // one texel
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TexelUnder(c.x, c.y, c.tileWidth, c.tileHeight, c.textureWidth, c.textureHeight,
                             c.rolled),
                  c.expected)
            << c.x << "," << c.y << " of " << c.tileWidth << "x" << c.tileHeight;
    }
}

}  // namespace
}  // namespace viewer

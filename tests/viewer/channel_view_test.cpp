// The Channels views of one texture: each channel as grey, opaque, as
// stored; the colour over a checkerboard laid in the texture's own texels.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "viewer/channel_view.h"

namespace viewer {
namespace {

// Opaque, translucent, and a transparent column whose colour is not black.
QImage Rgba() {
    QImage image(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        image.setPixel(0, y, qRgba(200, 100, 50, 255));
        image.setPixel(1, y, qRgba(10, 20, 30, 128));
        image.setPixel(2, y, qRgba(90, 180, 70, 0));
    }
    return image;
}

QRgb Grey(int v) { return qRgb(v, v, v); }

struct ViewCase {
    const char* name;
    Channel channel;
    bool overCheckerboard;
    std::vector<QRgb> row;  // the first row as shown
};

void PrintTo(const ViewCase& testCase, std::ostream* out) { *out << testCase.name; }

// The checker's grey at the texel, blended with alpha as the case says.
QRgb Mixed(QRgb over, int alpha, QRgb under) {
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)),
                mix(qBlue(over), qBlue(under)));
}

class ChannelViews : public testing::TestWithParam<ViewCase> {};

TEST_P(ChannelViews, ShowTheStoredValues) {
    const QImage view = MakeChannelView(Rgba(), GetParam().channel, GetParam().overCheckerboard, 0);
    ASSERT_EQ(view.format(), QImage::Format_RGB32);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(QString::number(view.pixel(x, 0), 16),
                  QString::number(GetParam().row[std::size_t(x)], 16))
            << x;
}

INSTANTIATE_TEST_SUITE_P(
    Views, ChannelViews,
    testing::Values(
        ViewCase{"Red", Channel::kRed, false, {Grey(200), Grey(10), Grey(90)}},
        ViewCase{"Green", Channel::kGreen, false, {Grey(100), Grey(20), Grey(180)}},
        ViewCase{"Blue", Channel::kBlue, false, {Grey(50), Grey(30), Grey(70)}},
        ViewCase{"Alpha", Channel::kAlpha, false, {Grey(255), Grey(128), Grey(0)}},
        ViewCase{
            "ChannelsIgnoreTheCheckerboard", Channel::kRed, true, {Grey(200), Grey(10), Grey(90)}},
        ViewCase{"ColourOverCheckerboard",
                 Channel::kColour,
                 true,
                 {qRgb(200, 100, 50), Mixed(qRgb(10, 20, 30), 128, kCheckerLight), kCheckerLight}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelView, ColourIsTheImageItself) {
    const QImage image = Rgba();
    EXPECT_EQ(MakeChannelView(image, Channel::kColour, false, 0).constBits(), image.constBits());
    QImage opaque(2, 2, QImage::Format_RGB32);
    opaque.fill(qRgb(1, 2, 3));
    EXPECT_EQ(MakeChannelView(opaque, Channel::kColour, true, 0).constBits(), opaque.constBits());
    EXPECT_EQ(MakeChannelView(opaque, Channel::kAlpha, false, 0).pixel(1, 1), Grey(255));
}

// Linear light: each colour channel's grey is its value brightened by the
// exposure and shown through the view transform; alpha is as stored.
TEST(ChannelView, LinearLightShowsThroughTheExposure) {
    QImage linear(1, 1, QImage::Format_RGBA32FPx4);
    auto* texel = reinterpret_cast<float*>(linear.scanLine(0));
    texel[0] = 0.25f;
    texel[1] = 0.5f;
    texel[2] = 1.0f;
    texel[3] = 0.5f;
    const struct {
        Channel channel;
        int stops;
        QRgb shown;
    } cases[] = {
        {Channel::kRed, 0, Grey(137)},   {Channel::kRed, 1, Grey(188)},
        {Channel::kRed, 2, Grey(255)},   {Channel::kGreen, 0, Grey(188)},
        {Channel::kBlue, -1, Grey(188)}, {Channel::kAlpha, 2, Grey(128)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeChannelView(linear, c.channel, false, c.stops).pixel(0, 0), c.shown)
            << int(c.channel) << " at " << c.stops;
    const QImage colour = MakeChannelView(linear, Channel::kColour, false, 1);
    ASSERT_EQ(colour.format(), QImage::Format_ARGB32);
    EXPECT_EQ(colour.pixel(0, 0), qRgba(188, 255, 255, 128));
}

// 16-bit channels: each channel's grey is its nearest byte, and the exposure,
// which is for linear light, leaves it be.
TEST(ChannelView, SixteenBitChannelsShowTheirNearestBytes) {
    QImage wide(1, 1, QImage::Format_RGBA64);
    reinterpret_cast<QRgba64*>(wide.scanLine(0))[0] = qRgba64(65535, 32768, 128, 32896);
    const struct {
        Channel channel;
        QRgb shown;
    } cases[] = {{Channel::kRed, Grey(255)},
                 {Channel::kGreen, Grey(128)},
                 {Channel::kBlue, Grey(0)},
                 {Channel::kAlpha, Grey(128)}};
    for (const auto& c : cases)
        EXPECT_EQ(MakeChannelView(wide, c.channel, false, 2).pixel(0, 0), c.shown)
            << int(c.channel);
    const QImage colour = MakeChannelView(wide, Channel::kColour, false, 2);
    ASSERT_EQ(colour.format(), QImage::Format_ARGB32);
    EXPECT_EQ(colour.pixel(0, 0), qRgba(255, 128, 0, 128));
}

// Squares of kCheckerSquare texels from the texture's corner: a texture whose
// side is a multiple of two squares tiles into one unbroken board.
TEST(ChannelView, CheckerboardLiesInTextureSpace) {
    QImage clear(2 * kCheckerSquare, 2 * kCheckerSquare, QImage::Format_ARGB32);
    clear.fill(qRgba(255, 0, 0, 0));
    const QImage view = MakeChannelView(clear, Channel::kColour, true, 0);
    EXPECT_EQ(view.pixel(0, 0), kCheckerLight);
    EXPECT_EQ(view.pixel(kCheckerSquare - 1, kCheckerSquare - 1), kCheckerLight);
    EXPECT_EQ(view.pixel(kCheckerSquare, 0), kCheckerDark);
    EXPECT_EQ(view.pixel(0, kCheckerSquare), kCheckerDark);
    EXPECT_EQ(view.pixel(kCheckerSquare, kCheckerSquare), kCheckerLight);
}

}  // namespace
}  // namespace viewer

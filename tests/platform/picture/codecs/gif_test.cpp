// Our GIF reader against Qt's, which it replaces: the same first frame, pixel
// for pixel, on ImageMagick's files; past Qt's limit, up to the program's.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <string>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/codecs/gif_decoder.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using picturetest::DataFile;
using platform::picture::DecodeGif;

// Qt's reader as the loader used it: opaque pictures RGB32, others premultiplied.
QImage DecodeWithQt(const std::string& bytes) {
    QImage image;
    image.loadFromData(QByteArray::fromStdString(bytes), "GIF");
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    return image;
}

// "" when both are the same picture, else the first difference.
std::string Difference(const QImage& ours, const QImage& theirs) {
    if (ours.size() != theirs.size() || ours.format() != theirs.format())
        return "size or format differs";
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != theirs.pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       QString::number(ours.pixel(x, y), 16).toStdString() + " instead of " +
                       QString::number(theirs.pixel(x, y), 16).toStdString();
    return {};
}

class ImageMagickGifs : public testing::TestWithParam<const char*> {};

TEST_P(ImageMagickGifs, DecodeAsQtDoes) {
    const std::string bytes = DataFile(std::string("im_") + GetParam() + ".gif");
    ASSERT_FALSE(bytes.empty());
    const QImage theirs = DecodeWithQt(bytes);
    ASSERT_FALSE(theirs.isNull());
    EXPECT_EQ(Difference(DecodeGif(bytes), theirs), "");
    // Without its block terminator and trailer, the frame is still whole.
    EXPECT_EQ(Difference(DecodeGif(bytes.substr(0, bytes.size() - 2)), theirs), "");
}

INSTANTIATE_TEST_SUITE_P(FirstFrames, ImageMagickGifs,
                         testing::Values("gradient", "offset", "offset_background1",
                                         "offset_no_screen", "past_the_screen", "transparent",
                                         "transparent_offset", "interlaced",
                                         "interlaced_transparent", "interlaced_animated",
                                         "local_palette", "animated"),
                         [](const auto& info) { return std::string(info.param); });

// A frame cut short keeps the rows that arrived, as Qt's reader shows it, up to
// the row that was cut off.
TEST(GifCutShort, ShowsTheRowsThatArrived) {
    for (const char* name : {"im_gradient.gif", "im_interlaced.gif"}) {
        SCOPED_TRACE(name);
        const std::string bytes = DataFile(name);
        const std::string cut = bytes.substr(0, bytes.size() * 2 / 3);
        const QImage ours = DecodeGif(cut), theirs = DecodeWithQt(cut);
        ASSERT_EQ(ours.size(), theirs.size());
        int same = 0;
        for (int y = 0; y < ours.height(); ++y)
            same += ours.copy(0, y, ours.width(), 1) == theirs.copy(0, y, ours.width(), 1);
        EXPECT_GE(same, ours.height() - 8);  // at most the rows the cut row stood in for
        EXPECT_GT(same, ours.height() / 2);
    }
}

struct Refusal {
    const char* name;
    std::string bytes;
    std::string reason;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedGifs : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedGifs, FailWithTheirReason) {
    try {
        platform::picture::DecodePicture(QByteArray::fromStdString(GetParam().bytes), "sample.gif");
        ADD_FAILURE() << "decoded";
    } catch (const platform::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(GetParam().reason), std::string::npos)
            << failure.what();
    }
}

std::string WithoutFrame(const std::string& gif) {
    return gif.substr(0, 13 + 4 * 3) + ";";  // header, screen, palette, trailer
}

INSTANTIATE_TEST_SUITE_P(
    Gif, RefusedGifs,
    testing::Values(Refusal{"OneColumnPastTheLimit",
                            picturetest::SolidGif(16385, 16384, qRgb(1, 2, 3)),
                            "too large: 16385 \u00d7 16384"},
                    Refusal{"CutInItsHeader", picturetest::SolidGif(3, 2, 0).substr(0, 11),
                            "damaged (cut short)"},
                    Refusal{"CutBeforeItsPixels",
                            picturetest::SolidGif(3, 2, 0).substr(0, 13 + 12 + 11),
                            "damaged (cut short)"},
                    Refusal{"WithoutAFrame", WithoutFrame(picturetest::SolidGif(3, 2, 0)),
                            "without a picture"}),
    [](const auto& info) { return std::string(info.param.name); });

// Qt's reader refuses 16384² and more; the program shows up to that many
// pixels, decoded by the sandboxed helper as any picture is.
TEST(LargestGif, Loads) {
    const QRgb colour = qRgb(51, 102, 153);
    const std::string bytes = picturetest::SolidGif(16384, 16384, colour);
    EXPECT_LT(bytes.size(), std::size_t{1} << 20);
    const testsupport::TempFolder folder;
    const QImage image = platform::picture::LoadPicture(folder.write("large.gif", bytes));
    ASSERT_EQ(image.size(), QSize(16384, 16384));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    for (const QPoint at :
         {QPoint(0, 0), QPoint(16383, 0), QPoint(8191, 12000), QPoint(16383, 16383)})
        EXPECT_EQ(image.pixel(at), colour) << at.x() << "," << at.y();
}

// The compressed fixture the large case rests on decodes as Qt decodes it,
// across several restarts of the code table.
TEST(LargestGif, FixtureDecodesAsQtDoes) {
    const std::string bytes = picturetest::SolidGif(3001, 2999, qRgb(9, 8, 7));
    EXPECT_EQ(Difference(DecodeGif(bytes), DecodeWithQt(bytes)), "");
}

}  // namespace

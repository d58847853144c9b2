// Every format of the format table loads through the helper under each of
// its file name suffixes: what All Pictures lists and the launcher offers is
// what the loader reads.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/failure.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/shared/picture_formats.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace picturetest;

const QRgb kColour = qRgb(40, 160, 90);

QImage Solid(int side, QImage::Format format = QImage::Format_RGB32) {
    QImage image(side, side, format);
    image.fill(format == QImage::Format_Mono ? Qt::color1 : QColor(kColour));
    return image;
}

// A small file of each format, by the table's name for it.
std::map<std::string_view, std::string> Samples() {
    Ktx2File ktx;
    ktx.width = 2;
    ktx.levels = {std::string(8, '\x7F')};
    PsdDocument psd;
    psd.width = 5;
    psd.height = 2;
    psd.channels.assign(3, std::vector<std::uint16_t>(10, 7));
    return {
        {"BMP and DIB", SolidBmp(6, 4, kColour)},
        {"GIF", SolidFramesGif(6, 4, {kColour})},
        {"JPEG", Encode(Solid(8), "jpeg")},
        {"Windows icons", Icon({{16, kColour, false}})},
        {"Windows cursors", Encode(Solid(16, QImage::Format_ARGB32), "cur")},
        {"Windows metafiles (WMF)", RedRectangleWmf(144, 72, 1440)},
        {"PNG", Encode(Solid(4), "png")},
        // No footer: only the name says it is a TGA.
        {"TGA", Tga({2, 24}, 2, 1, {kColour, kColour})},
        {"TIFF", Encode(Solid(4), "tiff")},
        {"WebP", Encode(Solid(4), "webp")},
        {"Netpbm (PPM, PGM, PBM, PNM)", Encode(Solid(4), "ppm")},
        {"XPM", Encode(Solid(4), "xpm")},
        {"XBM", Encode(Solid(8, QImage::Format_Mono), "xbm")},
        {"WBMP", Encode(Solid(8, QImage::Format_Mono), "wbmp")},
        {"Apple icons (ICNS)", Encode(Solid(16, QImage::Format_ARGB32), "icns")},
        {"MNG (first frame)", Mng(Solid(4))},
        {"DDS textures", Dds(4, 4, FourCc("DXT1"), SolidBc1Block(0x07E0))},
        {"KTX and KTX2 textures", Ktx2(ktx)},
        {"Radiance HDR", Radiance("-Y 1 +X 8", FlatScanline(std::vector<Rgbe>(8, {1, 2, 3, 130})))},
        {"OpenEXR", Exr(3, 2, {true, false}, std::vector<std::array<float, 3>>(6, {0.5f, 1, 2}))},
        {"Photoshop (PSD, PSB)", Psd(psd)},
    };
}

TEST(FormatTable, EveryFormatLoadsUnderEachOfItsNames) {
    const std::map<std::string_view, std::string> samples = Samples();
    testsupport::TempFolder folder;
    for (const platform::picture::PictureFormat& format : platform::picture::kPictureFormats) {
        const auto sample = samples.find(format.name);
        if (sample == samples.end()) {
            ADD_FAILURE() << "no sample of " << format.name;
            continue;
        }
        for (const std::string_view suffix : platform::picture::ListEntries(format.suffixes)) {
            const std::string name = "sample." + std::string(suffix);
            try {
                EXPECT_FALSE(
                    platform::picture::LoadPicture(folder.write(name, sample->second)).isNull())
                    << name;
            } catch (const platform::Failure& failure) {
                ADD_FAILURE() << name << ": " << failure.what();
            }
        }
    }
}

// TGA has no magic number: only its name or the TGA 2.0 footer tells it.
TEST(FormatTable, TgaIsToldByItsNameOrItsFooter) {
    const std::vector<QRgb> pixels = {kColour, kColour};
    const std::string bare = Tga({2, 24}, 2, 1, pixels);
    testsupport::TempFolder folder;
    for (const char* name : {"bare.tga", "bare.TGA", "bare.Tpic"})
        EXPECT_EQ(platform::picture::LoadPicture(folder.write(name, bare)).pixel(1, 0), kColour)
            << name;
    try {
        platform::picture::LoadPicture(folder.write("bare.bin", bare));
        ADD_FAILURE() << "a TGA without its footer loaded under another name";
    } catch (const platform::Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("not a picture in a format Mosaivo reads"),
                  std::string::npos)
            << failure.what();
    }
    const std::string footed = Tga({2, 24, 0, 0, 0, false, false, true}, 2, 1, pixels);
    EXPECT_EQ(platform::picture::LoadPicture(folder.write("footed.bin", footed)).pixel(1, 0),
              kColour);
}

}  // namespace

// The largest textures the program shows, 16384 × 16384 pixels, in the
// formats of our own codecs, decoded by the real helper: each codec declares
// the picture's size before it decodes, so the helper's memory and time
// allowances grow to fit it, as they do for BMP, PNG and TIFF. The files are
// made here; the large plain ones are sparse, so their pixels take no disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <fstream>
#include <functional>
#include <string>

#include "platform/picture/client/load_picture.h"
#include "tests/platform/picture/texture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace picturetest;

constexpr int kSide = 16384;

// `head`, then zeros up to `size` bytes, the last of them `tail`.
std::string SparseFile(testsupport::TempFolder& folder, const char* name, const std::string& head,
                       std::size_t size, const std::string& tail) {
    const std::string path = folder.write(name, head);
    if (truncate(path.c_str(), off_t(size - tail.size())) != 0) ADD_FAILURE() << "truncate";
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
    return path;
}

struct Largest {
    const char* name;
    std::function<std::string(testsupport::TempFolder&)> write;
    QRgb bottomRight;  // premultiplied
};

void PrintTo(const Largest& testCase, std::ostream* out) { *out << testCase.name; }

class LargestTextures : public testing::TestWithParam<Largest> {};

TEST_P(LargestTextures, ShowThroughTheHelper) {
    testsupport::TempFolder folder;
    const QImage image = platform::picture::LoadPicture(GetParam().write(folder));
    ASSERT_EQ(image.size(), QSize(kSide, kSide));
    const auto* lastRow = reinterpret_cast<const QRgb*>(image.constScanLine(kSide - 1));
    EXPECT_EQ(lastRow[kSide - 1], GetParam().bottomRight);
}

INSTANTIATE_TEST_SUITE_P(
    OurCodecs, LargestTextures,
    testing::Values(
        // Black blocks, the last one red.
        Largest{"DdsBc1",
                [](testsupport::TempFolder& folder) {
                    const std::string head = Dds(kSide, kSide, FourCc("DXT1"), "");
                    return SparseFile(folder, "largest-bc1.dds", head,
                                      head.size() + std::size_t{kSide} * kSide / 2,
                                      SolidBc1Block(0xF800));
                },
                qRgb(255, 0, 0)},
        // Transparent pixels, the last one red.
        Largest{"DdsRgba8",
                [](testsupport::TempFolder& folder) {
                    const std::string head =
                        Dds(kSide, kSide,
                            {kDdsRgb | kDdsAlphaPixels, {}, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
                            "");
                    return SparseFile(folder, "largest-rgba8.dds", head,
                                      head.size() + std::size_t{kSide} * kSide * 4,
                                      std::string("\xFF\0\0\xFF", 4));
                },
                qRgb(255, 0, 0)},
        Largest{"RadianceRunLength",
                [](testsupport::TempFolder& folder) {
                    const std::string scanline =
                        RunLengthScanline(std::vector<Rgbe>(kSide, {128, 128, 128, 129}));
                    std::string scanlines;
                    scanlines.reserve(scanline.size() * kSide);
                    for (int y = 0; y < kSide; ++y) scanlines += scanline;
                    return folder.write("largest.hdr", Radiance("-Y 16384 +X 16384", scanlines));
                },
                qRgb(255, 255, 255)},
        Largest{"OpenExrRunLength",
                [](testsupport::TempFolder& folder) {
                    return folder.write("largest.exr", SolidExr(kSide, kSide, {1, 1, 1}));
                },
                qRgb(255, 255, 255)},
        Largest{"PsdRunLength",
                [](testsupport::TempFolder& folder) {
                    return folder.write("largest.psd",
                                        SolidRgbPsd(kSide, kSide, qRgb(10, 200, 30)));
                },
                qRgb(10, 200, 30)}),
    [](const testing::TestParamInfo<Largest>& info) { return std::string(info.param.name); });

}  // namespace

// The largest textures the program shows, 16384 × 16384 pixels, in the
// formats of our own codecs, decoded by the real helper: each codec declares
// the picture's size before it decodes, so the helper's memory and time
// allowances grow to fit it, as they do for BMP, PNG and TIFF. The files are
// made here; the large plain ones are sparse, so their pixels take no disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

#include <QImage>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/picture/client/decoder_budget.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/shared/wide_pixels.h"
#include "tests/platform/picture/picture_fixtures.h"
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
    QRgb bottomRight;              // premultiplied, as shown
    std::uint64_t pixelBytes = 4;  // 16 for pictures of linear light, kept as floats
};

void PrintTo(const Largest& testCase, std::ostream* out) { *out << testCase.name; }

class LargestTextures : public testing::TestWithParam<Largest> {};

// What showing a picture took, measured in a process of its own, so that no
// helper of another case counts: the picture's size and last pixel, the most
// that process held itself besides the picture it maps, and the most any of
// its helpers held (each is a child of the viewer's, reaped once it ends).
struct Shown {
    int width = 0, height = 0;
    QRgb bottomRight = 0;
    std::uint64_t viewerPeakBytes = 0, helperPeakBytes = 0;
};

std::uint64_t OwnPeakBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

std::optional<Shown> ShowInAChild(const std::string& path) {
    int ends[2];
    if (pipe(ends) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        Shown shown;
        // As the viewer loads it: its top image is shown as it is.
        const platform::picture::DecodedTexture texture = platform::picture::LoadTexture(path);
        const QImage image = texture.isNull() ? QImage() : texture.image(0, 0);
        shown.width = image.width();
        shown.height = image.height();
        if (!image.isNull())
            shown.bottomRight = platform::picture::ShownPixels(
                                    image.copy(image.width() - 1, image.height() - 1, 1, 1), 0)
                                    .pixel(0, 0);
        shown.viewerPeakBytes = OwnPeakBytes();
        // Every helper ended is reaped once the spares are stopped.
        platform::picture::StopSpareDecoder();
        rusage helpers{};
        getrusage(RUSAGE_CHILDREN, &helpers);
        shown.helperPeakBytes = static_cast<std::uint64_t>(helpers.ru_maxrss) * 1024;
        const bool written = write(ends[1], &shown, sizeof shown) == sizeof shown;
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    Shown shown;
    const bool read = child > 0 && ::read(ends[0], &shown, sizeof shown) == sizeof shown;
    close(ends[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return shown;
}

// Room for the libraries, the threads and a few rows under way, beside the
// picture and the file.
constexpr std::uint64_t kWorkingBytes = std::uint64_t{256} << 20;

// The helper holds the file it reads and the picture it decodes into, no
// second copy of either, and stays within the allowance it was given; the
// viewer maps the picture and makes no copy of it.
TEST_P(LargestTextures, ShowThroughTheHelperWithinTheMemoryAllowed) {
    testsupport::TempFolder folder;
    const std::string path = GetParam().write(folder);
    struct stat file {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    const auto fileBytes = static_cast<std::uint64_t>(file.st_size);
    constexpr std::uint64_t kPixels = std::uint64_t{kSide} * kSide;
    const std::uint64_t pictureBytes = kPixels * GetParam().pixelBytes;

    const std::optional<Shown> shown = ShowInAChild(path);
    ASSERT_TRUE(shown);
    ASSERT_EQ(QSize(shown->width, shown->height), QSize(kSide, kSide));
    EXPECT_EQ(shown->bottomRight, GetParam().bottomRight);
    EXPECT_LE(shown->helperPeakBytes, pictureBytes + fileBytes + kWorkingBytes);
    EXPECT_LE(shown->helperPeakBytes, platform::picture::decoder_budget::MemoryFor(
                                          fileBytes, kPixels, GetParam().pixelBytes));
    EXPECT_LE(shown->viewerPeakBytes, kWorkingBytes);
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
                qRgb(255, 255, 255), 16},
        Largest{"OpenExrRunLength",
                [](testsupport::TempFolder& folder) {
                    return folder.write("largest.exr", SolidExr(kSide, kSide, {1, 1, 1}));
                },
                qRgb(255, 255, 255), 16},
        Largest{"PsdRunLength",
                [](testsupport::TempFolder& folder) {
                    return folder.write("largest.psd",
                                        SolidRgbPsd(kSide, kSide, qRgb(10, 200, 30)));
                },
                qRgb(10, 200, 30)}),
    [](const testing::TestParamInfo<Largest>& info) { return std::string(info.param.name); });

// `bytes` zeros, the last of them `tail`, as one Zstandard frame that says
// its size, compressed a piece at a time.
std::string ZstandardZerosEndingIn(std::uint64_t bytes, const std::string& tail) {
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(),
                                                                       &ZSTD_freeCCtx);
    ZSTD_CCtx_setPledgedSrcSize(context.get(), bytes);
    const std::string zeros(std::size_t{1} << 20, '\0');
    std::string frame, out(ZSTD_CStreamOutSize(), '\0');
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(left, zeros.size()));
        left -= piece;
        std::string input = zeros.substr(0, piece);
        if (left == 0) input.replace(piece - tail.size(), tail.size(), tail);
        ZSTD_inBuffer in{input.data(), input.size(), 0};
        for (bool done = false; !done;) {
            ZSTD_outBuffer written{out.data(), out.size(), 0};
            const std::size_t remaining = ZSTD_compressStream2(
                context.get(), &written, &in, left == 0 ? ZSTD_e_end : ZSTD_e_continue);
            frame.append(out.data(), written.pos);
            done = left == 0 ? remaining == 0 : in.pos == in.size;
        }
    }
    return frame;
}

// Floats take 16 bytes a pixel, and a supercompressed level inflates beside
// the picture, where the file is small: the allowance counts the floats, so
// a texture of many of them shows.
TEST(LargestTextures, SupercompressedFloatKtx2ShowsThroughTheHelper) {
    constexpr int kFloatSide = 12288;
    constexpr std::uint64_t kPixels = std::uint64_t{kFloatSide} * kFloatSide;
    constexpr std::uint64_t kLevelBytes = kPixels * 16;
    // Transparent black, the last texel 0.25, 0.5, 1 and half alpha.
    const std::string lastTexel =
        Bytes().u32(0x3E800000).u32(0x3F000000).u32(0x3F800000).u32(0x3F000000).str();
    Ktx2File ktx;
    ktx.vkFormat = 109;  // R32G32B32A32_SFLOAT
    ktx.width = ktx.height = kFloatSide;
    ktx.supercompression = 2;
    ktx.levels = {ZstandardZerosEndingIn(kLevelBytes, lastTexel)};
    ktx.inflatedBytes = {kLevelBytes};
    testsupport::TempFolder folder;
    const std::string path = folder.write("largest-float.ktx2", Ktx2(ktx));

    const std::optional<Shown> shown = ShowInAChild(path);
    ASSERT_TRUE(shown);
    ASSERT_EQ(QSize(shown->width, shown->height), QSize(kFloatSide, kFloatSide));
    EXPECT_EQ(shown->bottomRight, qRgba(137, 188, 255, 128));
    // The picture and the level it is decoded from.
    EXPECT_LE(shown->helperPeakBytes, 2 * kLevelBytes + kWorkingBytes);
    EXPECT_LE(shown->viewerPeakBytes, kWorkingBytes);
}

}  // namespace

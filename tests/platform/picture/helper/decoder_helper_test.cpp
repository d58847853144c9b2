// The decoder helper run for real over a socket pair, as the viewer runs it:
// each format comes back as the pixels the loader gives in process, in a
// sealed memory file of exactly their size, or as the loader's reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/failure.h"
#include "platform/core/unique_fd.h"
#include "platform/core/worker_pool.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/codecs/decode_picture.h"
#include "platform/picture/codecs/wmf_decoder.h"
#include "platform/picture/seams/seam_measure.h"
#include "tests/platform/picture/helper/decoder_run.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/platform/picture/texture_fixtures.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace picturetest;
namespace protocol = platform::picture::protocol;

constexpr char kHelper[] = MOSAIVO_BINARY_DIR "/mosaivo-decoder";
const QRgb kColour = qRgb(40, 160, 90);

struct Sample {
    const char* name;
    std::string bytes;
};

void PrintTo(const Sample& testCase, std::ostream* out) { *out << testCase.name; }

std::vector<Sample> Pictures() {
    QImage translucent(7, 5, QImage::Format_ARGB32);
    translucent.fill(qRgba(200, 100, 50, 120));
    translucent.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QImage opaque(9, 6, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 120, 230));
    // Large enough for Qt to convert it on its thread pool and the decoders
    // to split it over threads: the sandbox must let those threads start.
    QImage large(2048, 1536, QImage::Format_ARGB32);
    large.fill(qRgba(30, 60, 90, 200));
    return {
        {"bmp", SolidBmp(3, 2, kColour)},
        {"large_png_decoded_on_threads", Encode(large, "png")},
        {"jpeg", Encode(opaque, "jpeg")},
        {"png_with_alpha", Encode(translucent, "png")},
        {"gif", SolidFramesGif(4, 3, {kColour, qRgb(1, 2, 3)})},
        {"icon", Icon({{4, kColour, false}, {16, kColour, true}})},
        {"wmf_with_text", TextWmf(1440, 480, 1440, "Hello")},
        {"ktx2_uastc_zstandard", DataFile("basisu_uastc_zstd.ktx2")},
        {"ktx2_etc1s", DataFile("basisu_etc1s.ktx2")},
    };
}

class DecoderHelper : public testing::Test {
  protected:
    DecoderAnswer run(const std::string& bytes) {
        const platform::UniqueFd file(open(folder_.write("picture", bytes).c_str(), O_RDONLY));
        return RunDecoder(kHelper, file.get());
    }

    testsupport::TempFolder folder_;
};

// The pixels as the viewer will map them: read-only, wrapped without a copy.
QImage MappedPicture(const DecoderAnswer& answer) {
    const protocol::Message& picture = *answer.final;
    void* start = mmap(nullptr, picture.bytes, PROT_READ, MAP_SHARED, answer.pixels.get(), 0);
    if (start == MAP_FAILED) return QImage();
    const QImage::Format format = picture.format == protocol::PixelFormat::Rgb32
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32;
    // Straight alpha as it travels, premultiplied as the loader in process
    // gives the classic picture.
    QImage copy = QImage(static_cast<const uchar*>(start), int(picture.width), int(picture.height),
                         int(picture.stride), format)
                      .copy();
    if (format == QImage::Format_ARGB32) copy.convertTo(QImage::Format_ARGB32_Premultiplied);
    munmap(start, picture.bytes);
    return copy;
}

class EveryFormat : public DecoderHelper, public testing::WithParamInterface<Sample> {};

TEST_P(EveryFormat, ComesBackInASealedMemoryFileAsDecodedInProcess) {
    const std::string& bytes = GetParam().bytes;
    const DecoderAnswer answer = run(bytes);
    ASSERT_TRUE(WIFEXITED(answer.status) && WEXITSTATUS(answer.status) == 0) << answer.status;
    ASSERT_TRUE(answer.final);
    ASSERT_EQ(answer.final->kind, protocol::Kind::Picture) << answer.reason;
    ASSERT_TRUE(answer.pixels.valid());

    EXPECT_EQ(fcntl(answer.pixels.get(), F_GET_SEALS),
              F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    struct stat info {};
    ASSERT_EQ(fstat(answer.pixels.get(), &info), 0);
    EXPECT_EQ(std::uint64_t(info.st_size), answer.final->bytes);
    // Every image of a texture in the one file, the first at its start.
    std::uint64_t pixels = 0;
    for (const QImage& image : platform::picture::DecodeTextureBytes(bytes, "").images)
        pixels += std::uint64_t(image.width()) * std::uint64_t(image.height());
    EXPECT_GE(answer.final->bytes, pixels * 4);
    EXPECT_GE(answer.final->bytes, std::uint64_t{answer.final->stride} * answer.final->height);
    // Declared before it was decoded: 0 × 0 when the header gives no size,
    // else with the pixels of all the images.
    ASSERT_TRUE(answer.declared);
    if (answer.declared->width != 0) {
        EXPECT_EQ(answer.declared->width, answer.final->width);
        EXPECT_EQ(answer.declared->height, answer.final->height);
        EXPECT_EQ(answer.declared->bytes, pixels);
    }

    // Metafiles are compared with libwmf run here, which opens its fonts as
    // it goes: the helper's fonts, loaded before the sandbox, draw the same.
    const std::string_view view(bytes);
    const QImage expected =
        platform::picture::IsWmf(view)
            ? platform::picture::RenderWmfHere(view)
            : platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "in process");
    EXPECT_EQ(MappedPicture(answer), expected);
}

INSTANTIATE_TEST_SUITE_P(Helper, EveryFormat, testing::ValuesIn(Pictures()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each codec says the size of what it decodes before it decodes it, so the
// viewer can fit the helper's allowances to the picture.
TEST_F(DecoderHelper, OurCodecsDeclareTheSizeTheyDecode) {
    PsdDocument psd;
    psd.width = 5;
    psd.height = 2;
    psd.channels.assign(3, std::vector<std::uint16_t>(10, 7));
    psd.runLength = true;
    for (const Sample& sample : {
             Sample{"bmp", SolidBmp(3, 2, kColour)},
             Sample{"dib", SolidBmp(5, 3, kColour).substr(14)},
             Sample{"gif", SolidFramesGif(4, 3, {kColour})},
             Sample{"dds", Dds(6, 4, FourCc("DXT1"), std::string(16, '\0'))},
             Sample{"hdr",
                    Radiance("-Y 2 +X 8", FlatScanline(std::vector<Rgbe>(16, {1, 2, 3, 130})))},
             Sample{"exr",
                    Exr(3, 2, {true, false}, std::vector<std::array<float, 3>>(6, {1, 1, 1}))},
             Sample{"psd", Psd(psd)},
             Sample{"tga", Tga({10, 32, 0, 0, 8, false, false, true}, 7, 3,
                               std::vector<QRgb>(21, kColour))},
         }) {
        const DecoderAnswer answer = run(sample.bytes);
        ASSERT_TRUE(answer.declared) << sample.name;
        ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Picture)
            << sample.name << ": " << answer.reason;
        EXPECT_EQ(answer.declared->width, answer.final->width) << sample.name;
        EXPECT_EQ(answer.declared->height, answer.final->height) << sample.name;
    }
}

// Only a helper started for a metafile opens the fonts: the one first handed
// it asks for them before it declares anything.
TEST_F(DecoderHelper, DrawsTheTextOfAMetafile) {
    const DecoderAnswer answer = run(TextWmf(1440, 480, 1440, "Hello"));
    EXPECT_TRUE(answer.fontsWanted);
    ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Picture) << answer.reason;
    const QImage image = MappedPicture(answer);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_GT(inked, 50);
}

struct Refused {
    const char* name;
    std::string bytes;
};

void PrintTo(const Refused& testCase, std::ostream* out) { *out << testCase.name; }

class Failures : public DecoderHelper, public testing::WithParamInterface<Refused> {};

// The reason is the one the loader gives in process, after the file's name.
TEST_P(Failures, CarryTheLoadersReason) {
    const std::string path = folder_.write("refused", GetParam().bytes);
    std::string expected;
    try {
        platform::picture::LoadPicture(path);
    } catch (const platform::Failure& failure) {
        expected = failure.what();
    }
    const DecoderAnswer answer = run(GetParam().bytes);
    ASSERT_TRUE(WIFEXITED(answer.status) && WEXITSTATUS(answer.status) == 0) << answer.status;
    ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Failure);
    EXPECT_FALSE(answer.pixels.valid());
    EXPECT_EQ(answer.final->bytes, answer.reason.size());
    EXPECT_EQ("Cannot show \"" + path + "\": " + answer.reason + ".", expected);
}

INSTANTIATE_TEST_SUITE_P(Helper, Failures,
                         testing::Values(Refused{"text_file", "just some words\n"},
                                         Refused{"empty", ""},
                                         Refused{"oversized", PngClaiming(20000, 100)}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Packet(const protocol::Message& header, const std::string& tail = {}) {
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + tail;
}

TEST_F(DecoderHelper, RefusesARequestOfAnotherKindWithoutAFileOrWithABadSuffix) {
    const std::string wrongKind =
        Packet({protocol::kMagic, protocol::Kind::Declared, 1, 1, {}, 0, 0, 0, {}, {}});
    const std::string suffixMissing =
        Packet({protocol::kMagic, protocol::Kind::Request, 0, 0, {}, 0, 3, 0, {}, {}});
    const std::string unknownAnswer = Packet({protocol::kMagic,
                                              protocol::Kind::Request,
                                              0,
                                              0,
                                              {},
                                              0,
                                              0,
                                              0,
                                              static_cast<protocol::Answer>(2),
                                              {}});
    const std::string suffixTooLong = Packet({protocol::kMagic,
                                              protocol::Kind::Request,
                                              0,
                                              0,
                                              {},
                                              0,
                                              protocol::kMaxSuffixBytes + 1,
                                              0,
                                              {},
                                              {}},
                                             std::string(protocol::kMaxSuffixBytes + 1, 'b'));
    const platform::UniqueFd file(
        open(folder_.write("p", SolidBmp(1, 1, kColour)).c_str(), O_RDONLY));
    for (const DecoderAnswer& answer :
         {RunDecoder(kHelper, file.get(), {.rawRequest = wrongKind}), RunDecoder(kHelper, -1),
          RunDecoder(kHelper, file.get(), {.rawRequest = "short"}),
          RunDecoder(kHelper, file.get(), {.rawRequest = suffixMissing}),
          RunDecoder(kHelper, file.get(), {.rawRequest = unknownAnswer}),
          RunDecoder(kHelper, file.get(), {.rawRequest = suffixTooLong})}) {
        EXPECT_FALSE(answer.final);
        EXPECT_TRUE(WIFEXITED(answer.status) && WEXITSTATUS(answer.status) == 2) << answer.status;
    }
}

// Asked for the seam scores only, the helper answers with those of the
// picture it decoded, as the viewer would score that picture, and its size;
// no pixels leave it. A picture too small to score says so.
TEST_F(DecoderHelper, AskedForSeamsAnswersWithTheScoresOfThePictureItDecoded) {
    QImage gradient(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgba(x * 4, 90, y * 5, 100 + y));
    const std::string seamsRequest = Packet({protocol::kMagic,
                                             protocol::Kind::Request,
                                             0,
                                             0,
                                             {},
                                             0,
                                             0,
                                             0,
                                             protocol::Answer::Seams,
                                             {}});
    for (const std::string& bytes : {Encode(gradient, "png"), SolidBmp(2, 9, kColour)}) {
        const platform::UniqueFd file(open(folder_.write("picture", bytes).c_str(), O_RDONLY));
        const DecoderAnswer answer = RunDecoder(kHelper, file.get(), {.rawRequest = seamsRequest});
        ASSERT_TRUE(WIFEXITED(answer.status) && WEXITSTATUS(answer.status) == 0) << answer.status;
        ASSERT_TRUE(answer.final);
        ASSERT_EQ(answer.final->kind, protocol::Kind::Seams) << answer.reason;
        EXPECT_FALSE(answer.pixels.valid());
        protocol::SeamAnswer scores{};
        ASSERT_EQ(answer.reason.size(), sizeof scores);
        std::memcpy(&scores, answer.reason.data(), sizeof scores);

        const QImage picture =
            platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "in process");
        EXPECT_EQ(QSize(int(answer.final->width), int(answer.final->height)), picture.size());
        const auto expected = platform::picture::MeasureSeams(picture);
        ASSERT_EQ(scores.scored == 1, expected.has_value());
        if (!expected) continue;
        EXPECT_EQ(scores.horizontal, expected->horizontal);
        EXPECT_EQ(scores.vertical, expected->vertical);
        EXPECT_GE(scores.horizontal, 2.0);  // the gradient's wrap edge
    }
}

// The viewer fits the helper's limits to the declared size before it says
// Allowed, also to no size (0 × 0) when the header gives none; a helper that
// decoded before that would decode under the largest picture's allowance.
TEST_F(DecoderHelper, DecodesOnlyOnceTheViewerAllowsIt) {
    struct Case {
        std::string bytes;
        std::uint32_t width;
    };
    for (const Case& test : {Case{SolidBmp(3, 2, kColour), 3}, Case{"no picture at all", 0}}) {
        const platform::UniqueFd file(open(folder_.write("p", test.bytes).c_str(), O_RDONLY));
        const DecoderAnswer answer = RunDecoder(kHelper, file.get(), {.withholdAllowance = true});
        ASSERT_TRUE(answer.declared);
        EXPECT_EQ(answer.declared->width, test.width);
        EXPECT_FALSE(answer.final);
        EXPECT_TRUE(WIFEXITED(answer.status) && WEXITSTATUS(answer.status) == 1) << answer.status;
    }
}

// The value of `field` in a /proc/<pid>/status text.
std::string StatusField(const std::string& status, const std::string& field) {
    const std::size_t start = status.find("\n" + field + ":\t");
    if (start == std::string::npos) return "missing";
    const std::size_t value = start + field.size() + 3;
    return status.substr(value, status.find('\n', value) - value);
}

// Run as root, as CI and some users run it, the helper gives up every
// capability before it reads anything of the picture, and still decodes.
TEST_F(DecoderHelper, StartedAsRootHoldsNoCapabilityAndStillDecodes) {
    if (geteuid() != 0) GTEST_SKIP() << "run as root to see the helper give up its capabilities";
    const std::string bytes = SolidBmp(3, 2, kColour);
    const DecoderAnswer answer = run(bytes);
    for (const char* field : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(StatusField(answer.readyStatus, field), "0000000000000000") << field;
    // The bounding set empties only with CAP_SETPCAP, which a root without
    // every capability (in some containers) may lack too.
    std::ifstream ownStatus("/proc/self/status");
    const std::string own(std::istreambuf_iterator<char>(ownStatus), {});
    if (std::stoull(StatusField(own, "CapEff"), nullptr, 16) & (1ull << CAP_SETPCAP)) {
        EXPECT_EQ(StatusField(answer.readyStatus, "CapBnd"), "0000000000000000");
    }
    EXPECT_EQ(StatusField(answer.readyStatus, "NoNewPrivs"), "1");
    EXPECT_EQ(StatusField(answer.readyStatus, "Seccomp"), "2");
    ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Picture) << answer.reason;
    EXPECT_EQ(MappedPicture(answer),
              platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "here"));
}

// A helper waiting for its request (a spare, for the next click) costs its
// own pages only: no picture memory made ahead, and little written since its
// fork, the codecs staying shared with the server. The picture's memory is
// had once the request comes, and the picture is the one decoded in process.
TEST_F(DecoderHelper, WaitsForItsRequestOnItsOwnPagesOnly) {
    constexpr int kSide = 1024;  // large enough for a memory file of its own
    const std::string bytes = SolidBmp(kSide, kSide, kColour);
    const platform::UniqueFd file(open(folder_.write("p", bytes).c_str(), O_RDONLY));
    const DecoderAnswer answer = RunDecoder(kHelper, file.get());
    EXPECT_TRUE(answer.readyFiles.empty());
    EXPECT_EQ(answer.readyMaps.find("/fonts/"), std::string::npos) << answer.readyMaps;
    // A few hundred KiB here; a picture kept ready would be megabytes.
    EXPECT_LT(answer.readyOwnBytes, std::uint64_t{16} << 20);
    ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Picture) << answer.reason;
    EXPECT_EQ(MappedPicture(answer),
              platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "here"));
}

// A helper waits for its request with the threads it decodes with: one per
// usable core, or its own alone when its Start says one (one of many helpers
// decoding on every core). Either way the picture is the one decoded in
// process.
TEST_F(DecoderHelper, DecodesOnTheThreadsItsStartAsksFor) {
    constexpr int kSide = 1024;  // tall enough for a JPEG to be decoded in bands
    QImage solid(kSide, kSide, QImage::Format_RGB32);
    solid.fill(kColour);
    const std::string bytes = Encode(solid, "jpg");
    const platform::UniqueFd file(open(folder_.write("p.jpg", bytes).c_str(), O_RDONLY));
    const QImage expected =
        platform::picture::DecodePicture(QByteArray::fromStdString(bytes), "here");
    for (const auto& [threads, waiting] :
         {std::pair{0u, platform::UsableCores()}, std::pair{1u, 1}}) {
        SCOPED_TRACE(threads);
        ASSERT_EQ(lseek(file.get(), 0, SEEK_SET), 0);  // the helpers share its offset
        const DecoderAnswer answer = RunDecoder(kHelper, file.get(), {.threads = threads});
        ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Picture) << answer.reason;
        EXPECT_EQ(StatusField(answer.readyStatus, "Threads"), std::to_string(waiting));
        EXPECT_EQ(MappedPicture(answer), expected);
    }
}

TEST_F(DecoderHelper, RefusesAFolder) {
    const platform::UniqueFd folder(open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY));
    const DecoderAnswer answer = RunDecoder(kHelper, folder.get());
    ASSERT_TRUE(answer.final && answer.final->kind == protocol::Kind::Failure);
    EXPECT_EQ(answer.reason, "is a folder");
}

}  // namespace

// The viewer's side of decoding: a helper that crashes, hangs, lies or breaks
// the protocol fails the load cleanly, the next picture loads, and no
// descriptor or process is left behind; pictures decoded ahead are used only
// for the file as it still is, within their budget.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "platform/core/failure.h"
#include "platform/picture/client/decode_ahead.h"
#include "platform/picture/client/decoder_budget.h"
#include "platform/picture/client/decoder_start.h"
#include "platform/picture/client/load_picture.h"
#include "platform/picture/client/seam_batch.h"
#include "platform/picture/shared/picture_limits.h"
#include "tests/platform/picture/picture_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using platform::ScopedOverride;
using platform::picture::DecoderOverrides;
using platform::picture::StopSpareDecoder;

constexpr char kFakeDecoder[] = MOSAIVO_FAKE_DECODER;
const QRgb kColour = qRgb(40, 160, 90);

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) ++count;
        closedir(folder);
    }
    return count;
}

// The children of every thread of this process.
std::set<std::string> Children() {
    std::set<std::string> children;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return children;
    while (const dirent* task = readdir(tasks)) {
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        for (std::string pid; list >> pid;) children.insert(pid);
    }
    closedir(tasks);
    return children;
}

// Those of Children() that have ended and wait to be reaped.
std::set<std::string> Zombies() {
    std::set<std::string> zombies;
    for (const std::string& pid : Children()) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd != std::string::npos && line.compare(nameEnd, 4, ") Z ") == 0)
            zombies.insert(pid);
    }
    return zombies;
}

std::string FailureOf(const std::string& path) {
    try {
        const QImage image = platform::picture::LoadPicture(path);
        return "loaded " + std::to_string(image.width()) + "x" + std::to_string(image.height());
    } catch (const platform::Failure& failure) {
        return failure.what();
    }
}

struct Misbehaviour {
    const char* mode;
    const char* reason;  // part of the failure's message
};

void PrintTo(const Misbehaviour& misbehaviour, std::ostream* out) { *out << misbehaviour.mode; }

class MisbehavingDecoder : public testing::TestWithParam<Misbehaviour> {
  protected:
    // What `attempt` makes of `file` with a helper misbehaving as the case
    // says: the failure's reason; then with the real helper: `success`. No
    // descriptor or process is left behind.
    void expectCleanFailure(const std::string& file,
                            const std::function<std::string(const std::string&)>& attempt,
                            const std::string& success) {
        StopSpareDecoder();
        const std::size_t descriptors = OpenDescriptors();
        {
            setenv("MOSAIVO_FAKE_DECODER", GetParam().mode, 1);
            const ScopedOverride<DecoderOverrides> fake(
                {.program = kFakeDecoder, .baseDeadline = 1500ms});
            const std::string message = attempt(file);
            EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
            unsetenv("MOSAIVO_FAKE_DECODER");
        }
        EXPECT_EQ(attempt(file), success);
        StopSpareDecoder();
        EXPECT_EQ(OpenDescriptors(), descriptors);
        EXPECT_TRUE(Children().empty());
    }

    testsupport::TempFolder folder_;
};

TEST_P(MisbehavingDecoder, FailsCleanlyAndTheNextPictureLoads) {
    expectCleanFailure(folder_.write("a.bmp", picturetest::SolidBmp(3, 2, kColour)), FailureOf,
                       "loaded 3x2");
}

INSTANTIATE_TEST_SUITE_P(
    Helper, MisbehavingDecoder,
    testing::Values(Misbehaviour{"good", "loaded 4x4"}, Misbehaviour{"crashes", "crashed"},
                    Misbehaviour{"hangs", "took too long"},
                    Misbehaviour{"writes_garbage", "unusable answer"},
                    Misbehaviour{"pixels_too_few", "unusable answer (pixels of the wrong size)"},
                    Misbehaviour{"pixels_not_sealed", "unusable answer (pixels not sealed)"},
                    Misbehaviour{"claims_another_size", "unusable answer (wrong pixel count)"},
                    Misbehaviour{"format_with_control_codes",
                                 "unusable answer (format unreadable)"},
                    Misbehaviour{"format_too_long", "unusable answer (format too long)"},
                    Misbehaviour{"ends_without_answer", "gave no answer"},
                    Misbehaviour{"takes_all_memory", "crashed"}),
    [](const testing::TestParamInfo<Misbehaviour>& info) { return std::string(info.param.mode); });

class MisbehavingScorer : public MisbehavingDecoder {
  protected:
    // The one file's scores ("scored 8x8"), or the reason it failed.
    static std::string ScoreOf(const std::string& path) {
        std::string result;
        platform::picture::SeamBatch batch({path});
        batch.onScored = [&](std::size_t, const platform::picture::PictureSeams& seams) {
            result = "scored " + std::to_string(seams.size.width()) + "x" +
                     std::to_string(seams.size.height()) + (seams.scores ? "" : " unscored");
        };
        batch.onFailure = [&](std::size_t, const std::string& reason) { result = reason; };
        batch.scoreNext();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !result.empty(); }, 10'000));
        return result;
    }
};

// A helper asked for a file's seam scores fails that file alone, cleanly, as
// one asked for its picture does.
TEST_P(MisbehavingScorer, FailsItsFileCleanlyAndTheNextIsScored) {
    expectCleanFailure(folder_.write("a.bmp", picturetest::SolidBmp(8, 8, kColour)), ScoreOf,
                       "scored 8x8");
}

INSTANTIATE_TEST_SUITE_P(
    Helper, MisbehavingScorer,
    testing::Values(Misbehaviour{"good", "unusable answer (pixels)"},
                    Misbehaviour{"crashes", "crashed"}, Misbehaviour{"hangs", "took too long"},
                    Misbehaviour{"writes_garbage", "unusable answer"},
                    Misbehaviour{"seams_not_a_number", "unusable answer (impossible seam score)"},
                    Misbehaviour{"ends_without_answer", "gave no answer"},
                    Misbehaviour{"wants_fonts", "unusable answer (fonts)"},
                    Misbehaviour{"takes_all_memory", "crashed"}),
    [](const testing::TestParamInfo<Misbehaviour>& info) { return std::string(info.param.mode); });

// The helpers waiting hold no fonts: the one a metafile is handed to passes
// it on to a helper started with them, which draws its text.
TEST(Metafiles, AreDrawnWithTheirFonts) {
    testsupport::TempFolder folder;
    const QImage image = platform::picture::LoadPicture(
        folder.write("text.wmf", picturetest::TextWmf(1440, 480, 1440, "Hello")));
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_GT(inked, 50);
}

TEST(DismissedDecoders, AreReapedWithoutWaitingForTheNextPicture) {
    testsupport::TempFolder folder;
    const std::string file = folder.write("a.bmp", picturetest::SolidBmp(3, 2, kColour));
    ASSERT_EQ(platform::picture::LoadPicture(file).size(), QSize(3, 2));
    EXPECT_TRUE(QTest::qWaitFor([] { return Zombies().empty(); }, 10'000));
}

// A helper's memory and CPU limits are hard as well as soft, so nothing it
// does can raise them; they start at the largest picture's and come down to
// the picture's once its size is declared, before it is allowed to decode.
TEST(DecoderLimits, AreAsHardAsTheyAreSoftAndShrinkToTheDeclaredPicture) {
    namespace budget = platform::picture::decoder_budget;
    testsupport::TempFolder folder;
    const std::string bmp = picturetest::SolidBmp(3, 2, kColour);
    const std::string file = folder.write("a.bmp", bmp);
    setenv("MOSAIVO_FAKE_DECODER", "tells_limits", 1);
    const ScopedOverride<DecoderOverrides> fake(
        {.program = kFakeDecoder, .baseDeadline = std::nullopt});
    StopSpareDecoder();
    const std::string message = FailureOf(file);
    unsetenv("MOSAIVO_FAKE_DECODER");
    StopSpareDecoder();

    unsigned long long requested[4], allowed[4];
    ASSERT_EQ(std::sscanf(message.substr(message.find("requested")).c_str(),
                          "requested memory %llu/%llu cpu %llu/%llu allowed memory %llu/%llu cpu "
                          "%llu/%llu",
                          &requested[0], &requested[1], &requested[2], &requested[3], &allowed[0],
                          &allowed[1], &allowed[2], &allowed[3]),
              8)
        << message;
    for (const unsigned long long* limits : {requested, allowed}) {
        EXPECT_EQ(limits[0], limits[1]) << "memory, soft and hard: " << message;
        EXPECT_EQ(limits[2], limits[3]) << "CPU, soft and hard: " << message;
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(requested[0], std::min(budget::kMemoryCeilingBytes,
                                     budget::MemoryFor(bmp.size(), platform::picture::kMaxPixels,
                                                       budget::kFloatPixelBytes)));
    EXPECT_EQ(allowed[0], budget::MemoryFor(bmp.size(), 4 * 4));
#endif
    EXPECT_LE(
        requested[2],
        static_cast<unsigned long long>(
            budget::CpuSecondsFor(platform::picture::kMaxPixels, budget::kFloatPixelBytes) + 1));
    // What it had used, at most a second, and the allowance of 16 pixels.
    EXPECT_LE(allowed[2], static_cast<unsigned long long>(budget::CpuSecondsFor(4 * 4) + 1));
}

class DecodedAhead : public testing::Test {
  protected:
    void TearDown() override { platform::picture::DecodePicturesAhead({}); }

    // Lets the helpers finish what they were given.
    static void awaitAhead(std::size_t finished) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return platform::picture::DecodedAheadFinished() >= finished; }, 20'000));
    }

    testsupport::TempFolder folder_;
};

TEST_F(DecodedAhead, IsUsedOnlyForTheFileAsItStillIs) {
    const std::string kept = folder_.write("kept.bmp", picturetest::SolidBmp(5, 4, kColour));
    const std::string rewritten =
        folder_.write("rewritten.bmp", picturetest::SolidBmp(5, 4, kColour));
    const std::string replaced =
        folder_.write("replaced.bmp", picturetest::SolidBmp(5, 4, kColour));
    const std::string removed = folder_.write("removed.bmp", picturetest::SolidBmp(5, 4, kColour));
    for (const auto& [first, second] : {std::pair{kept, rewritten}, std::pair{replaced, removed}}) {
        platform::picture::DecodePicturesAhead({first, second});
        awaitAhead(2);
        if (second == rewritten) {
            // The same size, other pixels: only the modification time tells.
            folder_.write("rewritten.bmp", picturetest::SolidBmp(5, 4, qRgb(1, 2, 3)));
            EXPECT_EQ(platform::picture::LoadPicture(kept).pixel(0, 0), kColour);
            EXPECT_EQ(platform::picture::LoadPicture(rewritten).pixel(0, 0), qRgb(1, 2, 3));
        } else {
            const std::string other =
                folder_.write("other.bmp", picturetest::SolidBmp(7, 1, kColour));
            ASSERT_EQ(std::rename(other.c_str(), replaced.c_str()), 0);
            ASSERT_EQ(std::remove(removed.c_str()), 0);
            EXPECT_EQ(platform::picture::LoadPicture(replaced).size(), QSize(7, 1));
            EXPECT_NE(FailureOf(removed).find("No such file"), std::string::npos);
        }
    }
}

TEST_F(DecodedAhead, StaysWithinItsBudget) {
    // A metafile's header declares 16384 × 16384 pixels, more than any budget
    // holds: its helper is stopped as soon as it says so, before it decodes,
    // and the click on it decodes it afresh.
    const std::string huge =
        folder_.write("huge.wmf", picturetest::RedRectangleWmf(16384, 16384, 96));
    const std::string small = folder_.write("small.bmp", picturetest::SolidBmp(3, 2, kColour));
    platform::picture::DecodePicturesAhead({small, huge});
    EXPECT_LE(platform::picture::DecodeAheadBudget(), platform::picture::kMostAheadBudgetBytes);
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until &&
           platform::picture::DecodedAheadFinished() < 2) {
        EXPECT_LE(platform::picture::DecodedAheadBytes(), platform::picture::DecodeAheadBudget());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(platform::picture::DecodedAheadFinished(), 2U);
    EXPECT_LT(platform::picture::DecodedAheadBytes(), std::uint64_t{1} << 20);
    EXPECT_EQ(platform::picture::LoadPicture(small).size(), QSize(3, 2));
}

}  // namespace

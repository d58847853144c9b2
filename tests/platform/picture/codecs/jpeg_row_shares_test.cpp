// How the rows of a JPEG decoded in bands are shared out among its threads,
// played through without libjpeg: whatever order the threads' calls come in,
// every row is decoded once, and one band reads to the end of the stream.
#include "platform/picture/codecs/jpeg_row_shares.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace {

using platform::picture::JpegRowShares;

// One thread's part, played a call at a time as the decoder makes them.
class PlayedThread {
  public:
    PlayedThread(JpegRowShares& shares, bool first) : shares_(shares) {
        if (first) {
            band_ = JpegRowShares::kFirstBand;
            stage_ = Stage::kDecoding;
        }
    }

    bool done() const { return stage_ == Stage::kDone; }
    bool readToTheEnd(std::uint32_t rows) const { return done() && band_ && row_ == rows; }

    // Makes the thread's next call; the rows it decodes are counted in `decoded`.
    void step(std::vector<int>& decoded) {
        switch (stage_) {
            case Stage::kSkippingToFirstStop:
                advance(shares_.firstStop(), Stage::kSkippingToStart);
                break;
            case Stage::kSkippingToStart:
                advance(shares_.startAfter(row_), Stage::kTaking);
                break;
            case Stage::kTaking:
                if ((band_ = shares_.take(row_)))
                    stage_ = Stage::kDecoding;
                else
                    stage_ = Stage::kDone;
                break;
            case Stage::kDecoding: {
                const std::uint32_t end = shares_.next(*band_, row_);
                if (end == row_) stage_ = Stage::kDone;
                for (; row_ < end; ++row_) ++decoded[row_];
                break;
            }
            case Stage::kDone:
                break;
        }
    }

  private:
    enum class Stage { kSkippingToFirstStop, kSkippingToStart, kTaking, kDecoding, kDone };

    void advance(std::optional<std::uint32_t> row, Stage then) {
        if (row) {
            row_ = *row;
            stage_ = then;
        } else {
            stage_ = Stage::kDone;
        }
    }

    JpegRowShares& shares_;
    Stage stage_ = Stage::kSkippingToFirstStop;
    std::uint32_t row_ = 0;
    std::optional<int> band_;
};

struct Sharing {
    std::uint32_t rows, step;
    int threads;
};

class JpegRowSharing : public testing::TestWithParam<Sharing> {};

TEST_P(JpegRowSharing, DecodesEveryRowOnceInAnyOrderOfCalls) {
    const Sharing sharing = GetParam();
    // Seed 0 runs every thread to its end in turn, the first thread first;
    // seed 1 the same from the last; the others interleave calls at random.
    for (unsigned seed = 0; seed < 200; ++seed) {
        JpegRowShares shares(sharing.rows, sharing.step, sharing.threads);
        std::vector<PlayedThread> threads;
        for (int i = 0; i < sharing.threads; ++i) threads.emplace_back(shares, i == 0);
        std::vector<int> decoded(sharing.rows, 0);
        std::mt19937 random(seed);
        for (;;) {
            std::vector<PlayedThread*> running;
            for (PlayedThread& thread : threads)
                if (!thread.done()) running.push_back(&thread);
            if (running.empty()) break;
            const std::size_t pick = seed == 0   ? 0
                                     : seed == 1 ? running.size() - 1
                                                 : random() % running.size();
            running[pick]->step(decoded);
        }
        for (std::uint32_t row = 0; row < sharing.rows; ++row)
            ASSERT_EQ(decoded[row], 1) << "row " << row << ", seed " << seed;
        int toTheEnd = 0;
        for (const PlayedThread& thread : threads) toTheEnd += thread.readToTheEnd(sharing.rows);
        ASSERT_EQ(toTheEnd, 1) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegRowSharing,
                         testing::Values(Sharing{1037, 16, 2}, Sharing{4096, 16, 8},
                                         Sharing{1555, 8, 3}, Sharing{512, 16, 8}));

TEST(JpegRowShares, StartsTheSecondBandWhereBothThreadsEndTogether) {
    // How far the first thread decoded while the second skipped to the first
    // stop, halfway down, tells what skipping costs against decoding.
    struct Case {
        std::uint32_t decoded;
        std::optional<std::uint32_t> start;
    };
    for (const Case& c : {Case{1024, 2720},  // half the cost: 2/3 of the rows, in whole steps
                          Case{0, 2048},     // free: equal bands
                          Case{2048, std::nullopt}}) {  // as dear as decoding: one thread
        JpegRowShares shares(4096, 16, 2);
        const std::optional<std::uint32_t> stop = shares.firstStop();
        ASSERT_EQ(stop, 2048u);
        for (std::uint32_t row = 0; row < c.decoded;)
            row = shares.next(JpegRowShares::kFirstBand, row);
        EXPECT_EQ(shares.startAfter(*stop), c.start) << c.decoded;
        if (!c.start) continue;
        EXPECT_EQ(shares.take(*c.start), 1);
        EXPECT_EQ(shares.next(JpegRowShares::kFirstBand, *c.start), *c.start);  // its end
    }
}

TEST(JpegRowShares, AFailureStopsEveryThreadAtItsNextCall) {
    JpegRowShares shares(4096, 16, 3);
    const std::optional<std::uint32_t> stop = shares.firstStop();
    ASSERT_TRUE(stop.has_value());
    shares.fail();
    EXPECT_TRUE(shares.failed());
    EXPECT_EQ(shares.next(JpegRowShares::kFirstBand, 32), 32u);
    EXPECT_FALSE(shares.firstStop().has_value());
    EXPECT_FALSE(shares.startAfter(*stop).has_value());
    EXPECT_FALSE(shares.take(*stop).has_value());
}

}  // namespace

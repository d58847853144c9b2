#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::picture {

// Shares the rows of a baseline JPEG out among threads that decode it
// together. Its Huffman codes form one stream that only one thread can walk:
// a thread decoding from row r must first skip the r rows above it, which
// costs the walk alone (without the inverse DCT, upsampling and colour
// conversion), a fraction of decoding them. Equal bands leave the lower
// threads, which skip more, last to finish; balanced bands grow with the
// thread's skipping.
//
// The first thread decodes from row 0. Every other one skips to the first
// stop, one band's height down; the first there measures how far the first
// thread has decoded in the meantime, which gives the cost of skipping a row
// against decoding it for this file on this machine, and sets from it the row
// at which each further thread is to start so that all finish together. A
// thread then skips on to its start and takes its band from there, up to the
// start of the next band taken below it.
//
// Threads never wait for one another: a thread that comes late, after the
// rows at its start were decoded by another, takes none, and the band above
// goes on to the next band taken or to the end. So every row is decoded by
// exactly one thread whatever the timing, and one band ends at the last row.
// Rows are handed out a step at a time (one row of blocks), at whose edges
// skipping is cheapest.
class JpegRowShares {
  public:
    JpegRowShares(std::uint32_t rows, std::uint32_t step, int threads);

    // For a thread other than the first, before it skips: the row to skip to
    // first, or nothing when no row is left for it.
    std::optional<std::uint32_t> firstStop();
    // For such a thread at the first stop `row`: the row to skip on to and
    // start from, or nothing when it is to take no band.
    std::optional<std::uint32_t> startAfter(std::uint32_t row);
    // Takes the band from `row` down: its number, or nothing when the rows
    // there are another's.
    std::optional<int> take(std::uint32_t row);

    // The band the first thread decodes from row 0.
    static constexpr int kFirstBand = 0;
    // The end of the next rows band `band`, whose thread is at `row`, is to
    // decode: `row` itself when the band is done or decoding failed.
    std::uint32_t next(int band, std::uint32_t row);

    // Decoding failed somewhere: every thread stops at its next step.
    void fail();
    bool failed();

  private:
    struct Band {
        std::uint32_t start, end, claimed;  // claimed: rows handed out, from start
    };

    std::uint32_t alignDown(double row) const;

    std::mutex mutex_;
    const std::uint32_t rows_;
    const std::uint32_t step_;
    const int threads_;
    bool failed_ = false;
    std::vector<Band> bands_;
    std::vector<std::uint32_t> starts_;  // set by the first thread at the first stop
    std::size_t startsGiven_ = 0;
};

}  // namespace platform::picture

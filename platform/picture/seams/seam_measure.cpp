#include "platform/picture/seams/seam_measure.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/core/row_runs.h"
#include "platform/core/worker_pool.h"
#include "platform/picture/shared/opaque_rows.h"

namespace platform::picture {
namespace {

constexpr size_t kBytesPerRun = size_t(2) << 20;
constexpr int kSmallestScoredSide = 3;
// Strips across each direction: enough to tell one course of bricks from the
// next, few enough that each strip averages out the grain of a photograph.
constexpr int kStrips = 16;
constexpr int kChannels = 3;  // blue, green, red: the fourth byte is the opaque alpha
constexpr int kPixelBytes = 4;
// Rows added up in 16-bit counters before they are handed on: 257 × 255
// is the most a counter holds.
constexpr int kRowsPerPiece = 256;

int StripStart(int strip, int length, int strips) {
    return static_cast<int>(static_cast<int64_t>(length) * strip / strips);
}

std::vector<int> StripSizes(int length, int strips) {
    std::vector<int> sizes(static_cast<size_t>(strips));
    for (int strip = 0; strip < strips; ++strip)
        sizes[static_cast<size_t>(strip)] =
            StripStart(strip + 1, length, strips) - StripStart(strip, length, strips);
    return sizes;
}

// Per column, channel by channel, over a few rows: the absolute differences
// to the next column (the last column's to the first) and the pixels' values.
struct ColumnCounters {
    explicit ColumnCounters(int width)
        : toNext(static_cast<size_t>(width) * kPixelBytes),
          values(static_cast<size_t>(width) * kPixelBytes) {}
    void clear() {
        std::fill(toNext.begin(), toNext.end(), uint16_t{0});
        std::fill(values.begin(), values.end(), uint16_t{0});
    }
    std::vector<uint16_t> toNext;
    std::vector<uint16_t> values;
};

// What a column strip of one row adds up to against the row below: the
// absolute differences, and the values of each channel.
struct StripSums {
    uint64_t toBelow = 0;
    std::array<uint64_t, kChannels> values{};
};

// Counts the pixels [begin, end) of `Rows` rows in a row, rows[0] to
// rows[Rows - 1], rows[Rows] being the row below the last: into `counters`,
// column by column, their differences to the next column and their values;
// into the result, row by row, their differences to the row below and their
// values added up. Two rows at once add up in registers before they reach
// the counters.
template <int Rows>
std::array<StripSums, Rows> CountStripOfRows(const uchar* const* rows, int begin, int end,
                                             int width, ColumnCounters& counters) {
    uint16_t* toNext = counters.toNext.data();
    uint16_t* values = counters.values.data();
    std::array<StripSums, Rows> sums{};
    int x = begin;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    const auto count = [](uint16_t* counter, __m128i wide) {
        auto* at = reinterpret_cast<__m128i*>(counter);
        _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), wide));
    };
    __m128i toBelow[Rows];
    for (__m128i& sum : toBelow) sum = zero;
    // Each row's values in 16-bit lanes, two pixels' channels each, handed
    // on before 257 pixels of a lane could pass what a lane holds.
    constexpr int kPixelsPerLaneCount = 4 * 256;
    while (x + 4 <= end && x + 4 < width) {
        __m128i firstPair[Rows], secondPair[Rows];
        for (int r = 0; r < Rows; ++r) firstPair[r] = secondPair[r] = zero;
        const int blockEnd = std::min(end, x + kPixelsPerLaneCount);
        for (; x + 4 <= blockEnd && x + 4 < width; x += 4) {
            __m128i apartLow = zero, apartHigh = zero, valuesLow = zero, valuesHigh = zero;
            for (int r = 0; r < Rows; ++r) {
                const uchar* here = rows[r] + x * kPixelBytes;
                const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here));
                const __m128i next =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + kPixelBytes));
                const __m128i under = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(rows[r + 1] + x * kPixelBytes));
                const __m128i apart =
                    _mm_or_si128(_mm_subs_epu8(pixels, next), _mm_subs_epu8(next, pixels));
                apartLow = _mm_add_epi16(apartLow, _mm_unpacklo_epi8(apart, zero));
                apartHigh = _mm_add_epi16(apartHigh, _mm_unpackhi_epi8(apart, zero));
                const __m128i low = _mm_unpacklo_epi8(pixels, zero);
                const __m128i high = _mm_unpackhi_epi8(pixels, zero);
                valuesLow = _mm_add_epi16(valuesLow, low);
                valuesHigh = _mm_add_epi16(valuesHigh, high);
                firstPair[r] = _mm_add_epi16(firstPair[r], low);
                secondPair[r] = _mm_add_epi16(secondPair[r], high);
                toBelow[r] = _mm_add_epi64(toBelow[r], _mm_sad_epu8(pixels, under));
            }
            count(toNext + x * kPixelBytes, apartLow);
            count(toNext + x * kPixelBytes + 8, apartHigh);
            count(values + x * kPixelBytes, valuesLow);
            count(values + x * kPixelBytes + 8, valuesHigh);
        }
        for (int r = 0; r < Rows; ++r) {
            alignas(16) uint16_t lanes[2][8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), firstPair[r]);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), secondPair[r]);
            for (const auto& pair : lanes)
                for (int c = 0; c < kChannels; ++c)
                    sums[r].values[static_cast<size_t>(c)] += pair[c] + pair[c + kPixelBytes];
        }
    }
    for (int r = 0; r < Rows; ++r)
        sums[r].toBelow =
            static_cast<uint64_t>(_mm_cvtsi128_si64(toBelow[r])) +
            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(toBelow[r], toBelow[r])));
#endif
    for (; x < end; ++x) {
        for (int r = 0; r < Rows; ++r) {
            const uchar* here = rows[r] + x * kPixelBytes;
            const uchar* next = rows[r] + (x + 1 < width ? x + 1 : 0) * kPixelBytes;
            const uchar* under = rows[r + 1] + x * kPixelBytes;
            for (int c = 0; c < kChannels; ++c) {
                toNext[x * kPixelBytes + c] += static_cast<uint16_t>(std::abs(here[c] - next[c]));
                values[x * kPixelBytes + c] += here[c];
                sums[r].toBelow += static_cast<uint64_t>(std::abs(here[c] - under[c]));
                sums[r].values[static_cast<size_t>(c)] += here[c];
            }
        }
    }
    return sums;
}

// One direction being measured: the changes at each boundary, strip by strip,
// and each strip's colour sums on either side of each boundary.
struct AxisSums {
    AxisSums(std::vector<int> stripPixels, int boundaries)
        : detail(stripPixels, boundaries),
          values(stripPixels.size() * static_cast<size_t>(boundaries) * kChannels),
          strips(std::move(stripPixels)) {}

    uint32_t& value(int strip, int line, int c) {
        return values[(static_cast<size_t>(strip) * static_cast<size_t>(detail.boundaries()) +
                       static_cast<size_t>(line)) *
                          kChannels +
                      static_cast<size_t>(c)];
    }

    // The changes of each strip's mean colour (times its pixels) from one
    // line of it to the next.
    AxisTransitions transitions() {
        Transitions average(strips, detail.boundaries());
        for (int strip = 0; strip < detail.strips(); ++strip)
            for (int line = 0; line < detail.boundaries(); ++line) {
                const int next = line + 1 < detail.boundaries() ? line + 1 : 0;
                int64_t change = 0;
                for (int c = 0; c < kChannels; ++c)
                    change += std::abs(int64_t{value(strip, next, c)} - value(strip, line, c));
                average.at(strip, line) = static_cast<double>(change);
            }
        return {std::move(detail), std::move(average)};
    }

    Transitions detail;
    // A strip holds at most 268 M / 3 / 16 pixels of a line, 255 at most each.
    std::vector<uint32_t> values;
    std::vector<int> strips;
};

struct TextureSums {
    AxisSums across;  // boundaries between columns
    AxisSums down;    // boundaries between rows
};

std::optional<TextureSums> SumTexture(const QImage& texture, std::optional<QColor> background) {
    const int width = texture.width();
    const int height = texture.height();
    if (width < kSmallestScoredSide || height < kSmallestScoredSide) return std::nullopt;
    const int rowStrips = std::min(kStrips, height);
    const int columnStrips = std::min(kStrips, width);
    std::optional<TextureSums> sums(TextureSums{AxisSums(StripSizes(height, rowStrips), width),
                                                AxisSums(StripSizes(width, columnStrips), height)});
    AxisSums& across = sums->across;
    AxisSums& down = sums->down;
    std::vector<std::mutex> stripLocks(static_cast<size_t>(rowStrips));

    // Hands the column counters of a piece of rows on to its strip's sums.
    const auto handOn = [&](int strip, const ColumnCounters& counters) {
        const std::lock_guard lock(stripLocks[static_cast<size_t>(strip)]);
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(x) * kPixelBytes;
            across.detail.at(strip, x) +=
                counters.toNext[at] + counters.toNext[at + 1] + counters.toNext[at + 2];
            for (int c = 0; c < kChannels; ++c)
                across.value(strip, x, c) += counters.values[at + static_cast<size_t>(c)];
        }
    };
    ForEachRowRun(
        height, static_cast<size_t>(texture.sizeInBytes()), kBytesPerRun, [&](int begin, int end) {
            ColumnCounters counters(width);
            OpaqueRows source(texture, background);
            int strip = 0;
            while (StripStart(strip + 1, height, rowStrips) <= begin) ++strip;
            for (int pieceBegin = begin; pieceBegin < end;) {
                const int stripEnd = StripStart(strip + 1, height, rowStrips);
                const int pieceEnd = std::min({end, stripEnd, pieceBegin + kRowsPerPiece});
                counters.clear();
                // Row by row, each read from end to end once: the counters
                // of a row stay in a near cache, while a picture read in
                // columns of strips would come from memory page by page.
                const auto below = [&](int y) { return y + 1 < height ? y + 1 : 0; };
                const auto record = [&](int columns, int y, const StripSums& row) {
                    down.detail.at(columns, y) = static_cast<double>(row.toBelow);
                    for (int c = 0; c < kChannels; ++c)
                        down.value(columns, y, c) =
                            static_cast<uint32_t>(row.values[static_cast<size_t>(c)]);
                };
                for (int y = pieceBegin; y < pieceEnd; y += 2) {
                    const bool pair = y + 1 < pieceEnd;
                    // Three different rows at most: the source holds them together.
                    const auto bytes = [&](int row) {
                        return reinterpret_cast<const uchar*>(source.row(row));
                    };
                    const uchar* const rows[] = {bytes(y), bytes(pair ? y + 1 : below(y)),
                                                 pair ? bytes(below(y + 1)) : nullptr};
                    for (int columns = 0; columns < columnStrips; ++columns) {
                        const int x = StripStart(columns, width, columnStrips);
                        const int xEnd = StripStart(columns + 1, width, columnStrips);
                        if (pair) {
                            const auto two = CountStripOfRows<2>(rows, x, xEnd, width, counters);
                            record(columns, y, two[0]);
                            record(columns, y + 1, two[1]);
                        } else {
                            record(columns, y,
                                   CountStripOfRows<1>(rows, x, xEnd, width, counters)[0]);
                        }
                    }
                }
                handOn(strip, counters);
                pieceBegin = pieceEnd;
                if (pieceEnd == stripEnd) ++strip;
            }
        });
    return sums;
}

}  // namespace

std::optional<TextureTransitions> MeasureTransitions(const QImage& texture,
                                                     std::optional<QColor> background) {
    std::optional<TextureSums> sums = SumTexture(texture, background);
    if (!sums) return std::nullopt;
    return TextureTransitions{sums->across.transitions(), sums->down.transitions()};
}

std::optional<SeamScores> MeasureSeams(const QImage& texture, std::optional<QColor> background) {
    std::optional<TextureSums> sums = SumTexture(texture, background);
    if (!sums) return std::nullopt;
    // The two directions are scored side by side: each takes a while on a large texture.
    SeamScores scores;
    WorkerPool::Shared().run(2, [&](int axis) {
        if (axis == 0)
            scores.horizontal = SeamScore(sums->across.transitions());
        else
            scores.vertical = SeamScore(sums->down.transitions());
    });
    return scores;
}

}  // namespace platform::picture

/*
 * Scores how strongly a texture's colours jump where its copies meet, compared with the jumps
 * between neighbouring pixels inside it. MeasureSeams sums byte differences over runs of rows,
 * adds them up in shared atomic totals, and hands each total to SeamScore with the number of pixel
 * pairs behind it. SeamScoreCache keeps the last result, so the same picture is not measured
 * again.
 */
#include "viewer/seam_measure.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/core/row_runs.h"

namespace viewer {
namespace {

constexpr size_t kBytesPerThread = size_t(2) << 20;
constexpr int kSmallestScoredSide = 3;
constexpr size_t kPixelBytes = 4;

// The sum of the bytes' absolute differences, sixteen at a time where the
// processor sums them in one instruction. The fourth byte of each pixel is
// the opaque alpha, equal in every pixel.
uint64_t ColourDifference(const uchar* a, const uchar* b, size_t bytes) {
    uint64_t total = 0;
    size_t i = 0;
#if defined(__x86_64__)
    __m128i sums = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16)
        sums = _mm_add_epi64(
            sums, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
    // The instruction leaves two separate 64-bit sums, one for each eight bytes; both halves make
    // up the total.
    total = static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    // Takes the bytes left over: a row of 5 pixels has 20 bytes, 16 summed above and 4 here. Where
    // the block above is compiled out, this loop does all the work.
    for (; i < bytes; ++i) total += static_cast<uint64_t>(std::abs(a[i] - b[i]));
    return total;
}

// Atomic because the runs of rows may add to them from several threads.
struct DirectionTotals {
    std::atomic<uint64_t> wrapEdge{0};
    std::atomic<uint64_t> interior{0};
};

}  // namespace

std::optional<SeamScores> MeasureSeams(const QImage& texture) {
    const int width = texture.width();
    const int height = texture.height();
    if (width < kSmallestScoredSide || height < kSmallestScoredSide) return std::nullopt;
    // The sums below step through 4 bytes a pixel, so any other format is converted first.
    const QImage source = texture.format() == QImage::Format_RGB32
                              ? texture
                              : texture.convertToFormat(QImage::Format_RGB32);
    const size_t rowBytes = static_cast<size_t>(width) * kPixelBytes;
    DirectionTotals across;  // between columns
    DirectionTotals down;    // between rows
    platform::ForEachRowRun(
        height, static_cast<size_t>(source.sizeInBytes()), kBytesPerThread,
        [&](int begin, int end) {
            // Each run sums into its own locals and touches the shared atomics once at its end,
            // not once a row.
            uint64_t edge = 0, inRows = 0, betweenRows = 0;
            for (int y = begin; y < end; ++y) {
                const uchar* row = source.constScanLine(y);
                edge += ColourDifference(row + rowBytes - kPixelBytes, row, kPixelBytes);
                // Compares the row with itself shifted by one pixel, which covers its width - 1
                // inner pairs in one call.
                inRows += ColourDifference(row + kPixelBytes, row, rowBytes - kPixelBytes);
                // The row below may belong to the next run; it is just read, so the pair is
                // counted once, by the run that holds the upper row. The last row has no such
                // partner and meets row 0 after the loop.
                if (y + 1 < height)
                    betweenRows += ColourDifference(source.constScanLine(y + 1), row, rowBytes);
            }
            across.wrapEdge += edge;
            across.interior += inRows;
            down.interior += betweenRows;
        });
    down.wrapEdge =
        ColourDifference(source.constScanLine(height - 1), source.constScanLine(0), rowBytes);
    const auto w = static_cast<uint64_t>(width);
    const auto h = static_cast<uint64_t>(height);
    // The pair counts must match the sums: a 4 × 3 texture has 3 edge and 9 inner pairs across, 4
    // edge and 8 inner pairs down.
    return SeamScores{SeamScore({{across.wrapEdge, h}, {across.interior, (w - 1) * h}}),
                      SeamScore({{down.wrapEdge, w}, {down.interior, w * (h - 1)}})};
}

const std::optional<SeamScores>& SeamScoreCache::of(const QImage& picture,
                                                    const std::function<QImage()>& texture) {
    // A null image has key 0, as pictureKey_ does at first, so it gives no scores. `texture` is
    // called just when the key differs and the picture is not null.
    if (picture.cacheKey() != pictureKey_) {
        scores_ = picture.isNull() ? std::nullopt : MeasureSeams(texture());
        // Set after measuring, so if that throws, the next call measures again.
        pictureKey_ = picture.cacheKey();
    }
    return scores_;
}

}  // namespace viewer

#include "viewer/texture_view.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/row_runs.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/opaque_rows.h"

namespace viewer {
namespace {

// Below a few megabytes of pixels a job stays on the calling thread.
constexpr size_t kBytesPerThread = size_t(2) << 20;

// Which source pixels make up each shown pixel along one axis, and how much
// each of them counts: the taps of shown pixel i are [first[i], first[i + 1]).
struct Axis {
    std::vector<int32_t> first;
    std::vector<int32_t> source;
    std::vector<uint32_t> weight;
    uint32_t total = 1;  // the weights of every shown pixel add up to this

    int32_t shown() const { return static_cast<int32_t>(first.size()) - 1; }
    bool oneTapEach() const { return total == 1; }
};

// `shown` pixels of a `sourceLength` axis resampled to `tileLength`, rolled
// by `roll`. Tile pixel i covers [i·n, (i + 1)·n) in units of 1/m source pixel
// (n source, m tile pixels), so the tile's pixels share out the texture's
// whole period, each pixel of it counted exactly once. An enlarged pixel
// takes the source pixel under its centre.
Axis MakeAxis(int32_t sourceLength, int32_t tileLength, int32_t roll, int32_t shown) {
    const int64_t n = sourceLength;
    const int64_t m = tileLength;
    Axis axis;
    axis.first.reserve(static_cast<size_t>(shown) + 1);
    axis.total = m >= n ? 1 : static_cast<uint32_t>(n);
    for (int32_t position = 0; position < shown; ++position) {
        axis.first.push_back(static_cast<int32_t>(axis.source.size()));
        const int64_t i = (position - roll + m) % m;
        if (m >= n) {
            axis.source.push_back(static_cast<int32_t>((2 * i + 1) * n / (2 * m)));
            axis.weight.push_back(1);
            continue;
        }
        const int64_t begin = i * n;
        const int64_t end = begin + n;
        for (int64_t j = begin / m; j * m < end; ++j) {
            axis.source.push_back(static_cast<int32_t>(j));
            axis.weight.push_back(
                static_cast<uint32_t>(std::min((j + 1) * m, end) - std::max(j * m, begin)));
        }
    }
    axis.first.push_back(static_cast<int32_t>(axis.source.size()));
    return axis;
}

using platform::picture::OpaqueRows;

// The source columns an axis reads, as (first, count): all a texture with
// alpha needs drawn of each row read.
std::pair<int32_t, int32_t> ColumnsRead(const Axis& columns) {
    const auto [least, most] = std::minmax_element(columns.source.begin(), columns.source.end());
    return {*least, *most - *least + 1};
}

uint32_t* ShownRow(QImage& view, int32_t y) {
    return reinterpret_cast<uint32_t*>(view.scanLine(y));
}

// Every shown pixel is one source pixel: repeated, rolled or both.
void Gather(const QImage& texture, std::optional<QColor> background, const Axis& columns,
            const Axis& rows, QImage& view) {
    const auto [first, count] = ColumnsRead(columns);
    platform::ForEachRowRun(rows.shown(), static_cast<size_t>(view.sizeInBytes()), kBytesPerThread,
                            [&](int begin, int end) {
                                OpaqueRows source(texture, background, first, count);
                                for (int y = begin; y < end; ++y) {
                                    const uint32_t* from = source.row(rows.source[rows.first[y]]);
                                    uint32_t* to = ShownRow(view, y);
                                    for (int32_t x = 0; x < columns.shown(); ++x)
                                        to[x] = from[columns.source[columns.first[x]]];
                                }
                            });
}

// Red, green and blue sums of one shown pixel.
using Sums = std::array<uint64_t, 3>;

// Each shown row: its source rows, each weighed along the row by the
// columns' taps and added up with its own weight, then divided by the total.
void Average(const QImage& texture, std::optional<QColor> background, const Axis& columns,
             const Axis& rows, QImage& view) {
    // Means rounded half up, as the block shrink rounds them.
    const uint64_t total = uint64_t{columns.total} * rows.total;
    const size_t sourceBytes = rows.source.size() * columns.source.size() * 4;
    const auto [first, count] = ColumnsRead(columns);
    platform::ForEachRowRun(rows.shown(), sourceBytes, kBytesPerThread, [&](int begin, int end) {
        std::vector<Sums> sums(static_cast<size_t>(columns.shown()));
        OpaqueRows source(texture, background, first, count);
        for (int y = begin; y < end; ++y) {
            std::fill(sums.begin(), sums.end(), Sums{});
            for (int32_t tap = rows.first[y]; tap < rows.first[y + 1]; ++tap) {
                const uint32_t* from = source.row(rows.source[tap]);
                const uint64_t rowWeight = rows.weight[tap];
                for (int32_t x = 0; x < columns.shown(); ++x) {
                    uint32_t red = 0, green = 0, blue = 0;
                    for (int32_t c = columns.first[x]; c < columns.first[x + 1]; ++c) {
                        const uint32_t pixel = from[columns.source[c]];
                        const uint32_t weight = columns.weight[c];
                        red += weight * ((pixel >> 16) & 0xff);
                        green += weight * ((pixel >> 8) & 0xff);
                        blue += weight * (pixel & 0xff);
                    }
                    Sums& sum = sums[static_cast<size_t>(x)];
                    sum[0] += rowWeight * red;
                    sum[1] += rowWeight * green;
                    sum[2] += rowWeight * blue;
                }
            }
            uint32_t* to = ShownRow(view, y);
            const auto channel = [total](uint64_t sum) {
                return static_cast<uint32_t>((2 * sum + total) / (2 * total));
            };
            for (int32_t x = 0; x < columns.shown(); ++x) {
                const Sums& sum = sums[static_cast<size_t>(x)];
                to[x] =
                    0xff000000u | channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
            }
        }
    });
}

// A shrink by a whole factor on each axis (a half, a quarter...; 1 on one
// axis at most): every tile pixel is the plain mean of a kx × ky block.
struct BlockShrink {
    int kx;
    int ky;
};

// Block sums are kept in 16-bit lanes: up to 257 pixels of 255.
constexpr int kMostBlockPixels = 257;

std::optional<BlockShrink> BlockShrinkOf(QSize source, QSize tile) {
    const auto factor = [](int n, int m) { return m <= n && n % m == 0 ? n / m : 0; };
    const int kx = factor(source.width(), tile.width());
    const int ky = factor(source.height(), tile.height());
    if (kx == 0 || ky == 0 || kx * ky == 1 || kx * ky > kMostBlockPixels) return std::nullopt;
    return BlockShrink{kx, ky};
}

// Rounds sum / total half up with one multiply: exact for every block sum.
class RoundedMean {
  public:
    explicit RoundedMean(uint32_t total)
        : total_(total), reciprocal_((uint64_t{1} << 32) / (2 * total) + 1) {}
    uint32_t operator()(uint32_t sum) const {
        return static_cast<uint32_t>(((2 * uint64_t{sum} + total_) * reciprocal_) >> 32);
    }
    uint32_t total() const { return static_cast<uint32_t>(total_); }
    // log2 of a power-of-two total, with which the mean is (sum + total / 2) >> shift.
    std::optional<int> shift() const {
        if (!std::has_single_bit(total_)) return std::nullopt;
        return std::countr_zero(total_);
    }

  private:
    uint64_t total_;
    uint64_t reciprocal_;
};

// The means of one row of blocks from its column sums (four 16-bit lanes per
// source column: blue, green, red, alpha), kx columns to a block.
void BlockMeans(const uint16_t* columnSums, int kx, const RoundedMean& mean, uint32_t* means,
                size_t count) {
    size_t x = 0;
#if defined(__x86_64__)
    // Halves and quarters of a power-of-two total, two blocks at a time: the
    // columns' lanes added pairwise, rounded by a shift.
    if ((kx == 1 || kx == 2 || kx == 4) && mean.shift()) {
        const __m128i half = _mm_set1_epi16(static_cast<short>(mean.total() / 2));
        const __m128i shift = _mm_cvtsi32_si128(*mean.shift());
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
        const auto* in = reinterpret_cast<const __m128i*>(columnSums);
        // Two blocks' sums from 2·kx columns: pairs of adjacent columns added
        // until one sum per block is left.
        const auto pairSums = [](__m128i a, __m128i b) {
            return _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        };
        for (; x + 2 <= count; x += 2) {
            __m128i sums;
            if (kx == 1) {
                sums = _mm_loadu_si128(in);
                in += 1;
            } else if (kx == 2) {
                sums = pairSums(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
                in += 2;
            } else {
                sums = pairSums(pairSums(_mm_loadu_si128(in), _mm_loadu_si128(in + 1)),
                                pairSums(_mm_loadu_si128(in + 2), _mm_loadu_si128(in + 3)));
                in += 4;
            }
            const __m128i rounded = _mm_srl_epi16(_mm_add_epi16(sums, half), shift);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(means + x),
                             _mm_or_si128(_mm_packus_epi16(rounded, rounded), opaque));
        }
    }
#endif
    for (; x < count; ++x) {
        uint32_t sums[3] = {0, 0, 0};  // blue, green, red
        for (int c = 0; c < kx; ++c) {
            const uint16_t* column = &columnSums[(x * static_cast<size_t>(kx) + c) * 4];
            sums[0] += column[0];
            sums[1] += column[1];
            sums[2] += column[2];
        }
        means[x] = 0xff000000u | mean(sums[2]) << 16 | mean(sums[1]) << 8 | mean(sums[0]);
    }
}

// Each shown row: its block's source rows added up column by column (one
// widening add per byte, which the compiler does sixteen at a time), then
// each block's columns, then the rounded means, rolled into place.
void AverageBlocks(const QImage& texture, std::optional<QColor> background, BlockShrink block,
                   QSize tile, QPoint roll, QImage& view) {
    const int sourceWidth = texture.width();
    const RoundedMean mean(static_cast<uint32_t>(block.kx * block.ky));
    const auto tileWidth = static_cast<size_t>(tile.width());
    const auto shownWidth = static_cast<size_t>(view.width());
    // The tile row rolled: its last roll.x() pixels come first.
    const size_t rolledIn = static_cast<size_t>(roll.x());
    platform::ForEachRowRun(
        view.height(), static_cast<size_t>(texture.sizeInBytes()), kBytesPerThread,
        [&](int begin, int end) {
            std::vector<uint16_t> columnSums(static_cast<size_t>(sourceWidth) * 4);
            std::vector<uint32_t> tileRow(tileWidth);
            OpaqueRows source(texture, background);
            for (int y = begin; y < end; ++y) {
                const int tileY = (y - roll.y() + tile.height()) % tile.height();
                std::fill(columnSums.begin(), columnSums.end(), uint16_t{0});
                for (int r = 0; r < block.ky; ++r) {
                    const auto* bytes =
                        reinterpret_cast<const uchar*>(source.row(tileY * block.ky + r));
                    for (size_t i = 0; i < columnSums.size(); ++i) columnSums[i] += bytes[i];
                }
                BlockMeans(columnSums.data(), block.kx, mean, tileRow.data(), tileWidth);
                uint32_t* to = ShownRow(view, y);
                const size_t head = std::min(rolledIn, shownWidth);
                std::copy_n(tileRow.end() - static_cast<std::ptrdiff_t>(rolledIn), head, to);
                std::copy_n(tileRow.begin(), shownWidth - head, to + head);
            }
        });
}

}  // namespace

QImage MakeTextureView(const QImage& texture, QSize tile, bool rolledByHalf, QSize visible,
                       std::optional<QColor> background) {
    const QSize shown = visible.boundedTo(tile);
    if (texture.isNull() || shown.isEmpty()) return {};
    const Axis columns =
        MakeAxis(texture.width(), tile.width(), rolledByHalf ? tile.width() / 2 : 0, shown.width());
    const Axis rows = MakeAxis(texture.height(), tile.height(),
                               rolledByHalf ? tile.height() / 2 : 0, shown.height());
    QImage view =
        platform::picture::NewLargeImage(shown.width(), shown.height(), QImage::Format_RGB32);
    if (view.isNull()) throw std::bad_alloc();
    if (columns.oneTapEach() && rows.oneTapEach())
        Gather(texture, background, columns, rows, view);
    else if (const std::optional<BlockShrink> block = BlockShrinkOf(texture.size(), tile))
        AverageBlocks(texture, background, *block, tile,
                      rolledByHalf ? QPoint(tile.width() / 2, tile.height() / 2) : QPoint(), view);
    else
        Average(texture, background, columns, rows, view);
    return view;
}

}  // namespace viewer

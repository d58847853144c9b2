#include "viewer/texture_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/core/large_memory.h"
#include "platform/core/row_runs.h"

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

const uint32_t* SourceRow(const QImage& texture, int32_t y) {
    return reinterpret_cast<const uint32_t*>(texture.constScanLine(y));
}

uint32_t* ShownRow(QImage& view, int32_t y) {
    return reinterpret_cast<uint32_t*>(view.scanLine(y));
}

// Every shown pixel is one source pixel: repeated, rolled or both.
void Gather(const QImage& texture, const Axis& columns, const Axis& rows, QImage& view) {
    platform::ForEachRowRun(rows.shown(), static_cast<size_t>(view.sizeInBytes()), kBytesPerThread,
                            [&](int begin, int end) {
                                for (int y = begin; y < end; ++y) {
                                    const uint32_t* from =
                                        SourceRow(texture, rows.source[rows.first[y]]);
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
void Average(const QImage& texture, const Axis& columns, const Axis& rows, QImage& view) {
    const double inverseTotal = 1.0 / (static_cast<double>(columns.total) * rows.total);
    const size_t sourceBytes = rows.source.size() * columns.source.size() * 4;
    platform::ForEachRowRun(rows.shown(), sourceBytes, kBytesPerThread, [&](int begin, int end) {
        std::vector<Sums> sums(static_cast<size_t>(columns.shown()));
        for (int y = begin; y < end; ++y) {
            std::fill(sums.begin(), sums.end(), Sums{});
            for (int32_t tap = rows.first[y]; tap < rows.first[y + 1]; ++tap) {
                const uint32_t* from = SourceRow(texture, rows.source[tap]);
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
            const auto channel = [inverseTotal](uint64_t sum) {
                return static_cast<uint32_t>(static_cast<double>(sum) * inverseTotal + 0.5);
            };
            for (int32_t x = 0; x < columns.shown(); ++x) {
                const Sums& sum = sums[static_cast<size_t>(x)];
                to[x] =
                    0xff000000u | channel(sum[0]) << 16 | channel(sum[1]) << 8 | channel(sum[2]);
            }
        }
    });
}

}  // namespace

QImage MakeTextureView(const QImage& texture, QSize tile, bool rolledByHalf, QSize visible) {
    const QSize shown = visible.boundedTo(tile);
    if (texture.isNull() || shown.isEmpty()) return {};
    const QImage source = texture.format() == QImage::Format_RGB32
                              ? texture
                              : texture.convertToFormat(QImage::Format_RGB32);
    const Axis columns =
        MakeAxis(source.width(), tile.width(), rolledByHalf ? tile.width() / 2 : 0, shown.width());
    const Axis rows = MakeAxis(source.height(), tile.height(), rolledByHalf ? tile.height() / 2 : 0,
                               shown.height());
    QImage view = platform::NewLargeImage(shown.width(), shown.height(), QImage::Format_RGB32);
    if (view.isNull()) throw std::bad_alloc();
    if (columns.oneTapEach() && rows.oneTapEach())
        Gather(source, columns, rows, view);
    else
        Average(source, columns, rows, view);
    return view;
}

}  // namespace viewer

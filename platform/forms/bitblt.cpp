#include "platform/forms/bitblt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/bulk_copy.h"
#include "platform/core/row_runs.h"

namespace platform {
namespace {

bool Is32Bit(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied ||
           image.format() == QImage::Format_ARGB32;
}

constexpr size_t kPixelBytes = 4;

// A run of about a megabyte takes a thread a tenth of a millisecond, well
// above what waking a pool thread costs; smaller jobs stay on the calling
// thread.
constexpr size_t kBytesPerRun = size_t(1) << 20;

// A tile row this long is copied as it is, once per tile along a row.
constexpr size_t kWidePieceBytes = 1024;

}  // namespace

bool BitBlt(QImage& destination, int x, int y, int width, int height, const QImage& source,
            int sourceX, int sourceY, uint32_t rasterOperation) {
    if (rasterOperation != SRCCOPY || !Is32Bit(destination) || !Is32Bit(source)) return false;
    // Clip against the source, then the destination, moving both origins together.
    auto clip = [](int& origin, int& other, int& length, int limit) {
        if (origin < 0) {
            length += origin;
            other -= origin;
            origin = 0;
        }
        length = std::min(length, limit - origin);
    };
    clip(sourceX, x, width, source.width());
    clip(sourceY, y, height, source.height());
    clip(x, sourceX, width, destination.width());
    clip(y, sourceY, height, destination.height());
    if (width <= 0 || height <= 0) return true;
    const uchar* const from = source.constBits() + static_cast<size_t>(sourceX) * kPixelBytes;
    const size_t fromStride = static_cast<size_t>(source.bytesPerLine());
    uchar* const to = destination.bits() + static_cast<size_t>(x) * kPixelBytes;
    const size_t toStride = static_cast<size_t>(destination.bytesPerLine());
    const size_t rowBytes = static_cast<size_t>(width) * kPixelBytes;
    const size_t totalBytes = rowBytes * static_cast<size_t>(height);
    // Within one image, rows copy in order, as one pass of the rectangle would.
    if (to - x * kPixelBytes == from - sourceX * kPixelBytes) {
        for (int row = 0; row < height; ++row)
            std::memmove(to + static_cast<size_t>(y + row) * toStride,
                         from + static_cast<size_t>(sourceY + row) * fromStride, rowBytes);
        return true;
    }
    // A large rectangle (a window's worth) is copied in runs of rows on the
    // pool; a small one here.
    ForEachRowRun(height, totalBytes, kBytesPerRun, [&](int begin, int end) {
        BulkCopier copier(totalBytes);
        for (int row = begin; row < end; ++row)
            copier.copy(to + static_cast<size_t>(y + row) * toStride,
                        from + static_cast<size_t>(sourceY + row) * fromStride, rowBytes);
    });
    return true;
}

bool TileGridFills(QSize area, const QImage& source, int tileWidth, int tileHeight, int columns,
                   int rows) {
    if (tileWidth <= 0 || tileHeight <= 0) return false;
    // A source smaller than a tile leaves gaps between the copies, unless it
    // holds all of the one tile the area has room for that way.
    return int64_t{columns} * tileWidth >= area.width() &&
           int64_t{rows} * tileHeight >= area.height() &&
           source.width() >= std::min(tileWidth, area.width()) &&
           source.height() >= std::min(tileHeight, area.height());
}

void BlitTileGrid(QImage& destination, const QImage& source, int tileWidth, int tileHeight,
                  int columns, int rows) {
    if (tileWidth <= 0 || tileHeight <= 0 || columns <= 0 || rows <= 0) return;
    if (!Is32Bit(destination) || !Is32Bit(source)) return;
    const int coveredWidth = std::min(destination.width(), columns * tileWidth);
    const int coveredHeight = std::min(destination.height(), rows * tileHeight);
    if (coveredWidth <= 0 || coveredHeight <= 0 || source.isNull()) return;
    if (!TileGridFills({coveredWidth, coveredHeight}, source, tileWidth, tileHeight, columns,
                       rows)) {
        // The gaps keep what was there: copy tile by tile.
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row)
                BitBlt(destination, column * tileWidth, row * tileHeight, tileWidth, tileHeight,
                       source, 0, 0, SRCCOPY);
        return;
    }
    BlitTileGridPart(destination, {0, 0}, source, tileWidth, tileHeight,
                     QRect(0, 0, coveredWidth, coveredHeight));
}

void BlitTileGridPart(QImage& destination, QPoint at, const QImage& source, int tileWidth,
                      int tileHeight, const QRect& part) {
    if (tileWidth <= 0 || tileHeight <= 0 || part.left() < 0 || part.top() < 0) return;
    if (!Is32Bit(destination) || !Is32Bit(source)) return;
    const QRect target = QRect(at, part.size()) & destination.rect();
    // A source smaller than the tile repeats at its own size: never read
    // beyond it, and no repeat where the part stays within it.
    const int periodX = std::min(tileWidth, source.width());
    const int periodY = std::min(tileHeight, source.height());
    if (target.isEmpty() || periodX <= 0 || periodY <= 0) return;
    // The grid position of the target's top-left pixel.
    const QPoint first = part.topLeft() + (target.topLeft() - at);
    uchar* const bits = destination.bits() + static_cast<size_t>(target.x()) * kPixelBytes;
    const size_t stride = static_cast<size_t>(destination.bytesPerLine());
    const size_t rowBytes = static_cast<size_t>(target.width()) * kPixelBytes;
    const size_t periodBytes = static_cast<size_t>(periodX) * kPixelBytes;
    const size_t phaseBytes = static_cast<size_t>(first.x() % periodX) * kPixelBytes;
    // Rows a tile's height apart are alike. Each run of rows copies each of
    // its kinds of row to every row of that kind, from the source's row, or
    // for a narrow tile from a row of its own that repeats the tile's row
    // along it from the part's first column (built once, it stays in the cache).
    const size_t totalBytes = static_cast<size_t>(target.height()) * rowBytes;
    ForEachRowRun(target.height(), totalBytes, kBytesPerRun, [&](int begin, int end) {
        BulkCopier copier(totalBytes);
        std::vector<uchar> pattern;
        for (int kind = begin; kind < std::min(end, begin + periodY); ++kind) {
            const uchar* piece = source.constScanLine((first.y() + kind) % periodY);
            size_t pieceBytes = periodBytes;
            size_t phase = phaseBytes;
            if (pieceBytes < kWidePieceBytes && rowBytes > pieceBytes - phase) {
                pattern.resize(rowBytes);
                // The tile's row rotated to start at the phase, then doubled.
                size_t filled = pieceBytes - phase;
                std::memcpy(pattern.data(), piece + phase, filled);
                const size_t wrapped = std::min(phase, rowBytes - filled);
                std::memcpy(pattern.data() + filled, piece, wrapped);
                filled += wrapped;
                for (; filled < rowBytes; filled *= 2)
                    std::memcpy(pattern.data() + filled, pattern.data(),
                                std::min(filled, rowBytes - filled));
                piece = pattern.data();
                pieceBytes = rowBytes;
                phase = 0;
            }
            for (int row = kind; row < end; row += periodY) {
                uchar* const line = bits + static_cast<size_t>(target.y() + row) * stride;
                for (size_t done = 0, from = phase; done < rowBytes; from = 0) {
                    const size_t count = std::min(pieceBytes - from, rowBytes - done);
                    copier.copy(line + done, piece + from, count);
                    done += count;
                }
            }
        }
    });
}

}  // namespace platform

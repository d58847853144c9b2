#include "platform/forms/bitblt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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
        for (int row = begin; row < end; ++row)
            std::memcpy(to + static_cast<size_t>(y + row) * toStride,
                        from + static_cast<size_t>(sourceY + row) * fromStride, rowBytes);
    });
    return true;
}

void BlitTileGrid(QImage& destination, const QImage& source, int tileWidth, int tileHeight,
                  int columns, int rows) {
    if (tileWidth <= 0 || tileHeight <= 0 || columns <= 0 || rows <= 0) return;
    if (!Is32Bit(destination) || !Is32Bit(source)) return;
    // Tiles past the source's own size copy nothing from there; the copied
    // part of a tile is what lies inside the source.
    const int copyWidth = std::min(tileWidth, source.width());
    const int copyHeight = std::min(tileHeight, source.height());
    const int coveredWidth = std::min(destination.width(), columns * tileWidth);
    const int coveredHeight = std::min(destination.height(), rows * tileHeight);
    if (copyWidth <= 0 || copyHeight <= 0 || coveredWidth <= 0 || coveredHeight <= 0) return;
    // A source smaller than a tile leaves gaps between the copies, unless it
    // holds all of the one tile the destination has room for that way.
    if (copyWidth < std::min(tileWidth, coveredWidth) ||
        copyHeight < std::min(tileHeight, coveredHeight)) {
        // The gaps keep what was there: copy tile by tile.
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row)
                BitBlt(destination, column * tileWidth, row * tileHeight, tileWidth, tileHeight,
                       source, 0, 0, SRCCOPY);
        return;
    }
    uchar* const bits = destination.bits();
    const size_t stride = static_cast<size_t>(destination.bytesPerLine());
    const size_t rowBytes = static_cast<size_t>(coveredWidth) * kPixelBytes;
    const size_t tileBytes = static_cast<size_t>(tileWidth) * kPixelBytes;
    // Rows a tile's height apart are alike. Each run of rows copies each of
    // its kinds of row to every row of that kind, from the source's row, or
    // for a narrow tile from a row of its own that repeats the tile's row
    // along it (built once, it stays in the cache).
    ForEachRowRun(coveredHeight, static_cast<size_t>(coveredHeight) * rowBytes, kBytesPerRun,
                  [&](int begin, int end) {
                      std::vector<uchar> pattern;
                      for (int first = begin; first < std::min(end, begin + tileHeight); ++first) {
                          const uchar* piece = source.constScanLine(first % tileHeight);
                          size_t pieceBytes = std::min(tileBytes, rowBytes);
                          if (pieceBytes < kWidePieceBytes) {
                              pattern.resize(rowBytes);
                              std::memcpy(pattern.data(), piece, pieceBytes);
                              for (size_t filled = pieceBytes; filled < rowBytes; filled *= 2)
                                  std::memcpy(pattern.data() + filled, pattern.data(),
                                              std::min(filled, rowBytes - filled));
                              piece = pattern.data();
                              pieceBytes = rowBytes;
                          }
                          for (int row = first; row < end; row += tileHeight) {
                              uchar* const line = bits + static_cast<size_t>(row) * stride;
                              for (size_t at = 0; at < rowBytes; at += pieceBytes)
                                  std::memcpy(line + at, piece,
                                              std::min(pieceBytes, rowBytes - at));
                          }
                      }
                  });
}

}  // namespace platform

#include "platform/forms/bitblt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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
    for (int row = 0; row < height; ++row)
        std::memcpy(
            destination.scanLine(y + row) + static_cast<size_t>(x) * kPixelBytes,
            source.constScanLine(sourceY + row) + static_cast<size_t>(sourceX) * kPixelBytes,
            static_cast<size_t>(width) * kPixelBytes);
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
    if (copyWidth < tileWidth || copyHeight < tileHeight) {
        // Gaps between the copies keep what was there: copy tile by tile.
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
    // Each run of rows stands alone, so no thread waits for another: its
    // first tile's height of rows is built from the source, each row's tile
    // doubled along it, and every further row copies the row a tile above,
    // which this thread has just written and its cache still holds.
    ForEachRowRun(coveredHeight, static_cast<size_t>(coveredHeight) * rowBytes, kBytesPerRun,
                  [&](int begin, int end) {
                      for (int row = begin; row < end; ++row) {
                          uchar* line = bits + static_cast<size_t>(row) * stride;
                          if (row - tileHeight >= begin) {
                              std::memcpy(line, line - static_cast<size_t>(tileHeight) * stride,
                                          rowBytes);
                              continue;
                          }
                          std::memcpy(line, source.constScanLine(row % tileHeight),
                                      std::min(tileBytes, rowBytes));
                          for (size_t filled = tileBytes; filled < rowBytes; filled *= 2)
                              std::memcpy(line + filled, line, std::min(filled, rowBytes - filled));
                      }
                  });
}

}  // namespace platform

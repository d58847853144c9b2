#pragma once

#include <QImage>
#include <cstdint>

namespace platform {

// Raster operation codes of the graphics device interface; only the plain
// source copy is supported.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;

// Copies the width × height rectangle at (sourceX, sourceY) of `source` to
// (x, y) of `destination`, replacing what was there, clipped to both images.
// Both images are 32-bit (RGB32, ARGB32 or ARGB32_Premultiplied), copied
// byte for byte without conversion. Returns false for
// an unsupported operation or image format.
bool BitBlt(QImage& destination, int x, int y, int width, int height, const QImage& source,
            int sourceX, int sourceY, uint32_t rasterOperation);

// The same pixels as BitBlt of the tileWidth × tileHeight rectangle at (0, 0)
// of `source` to every origin (i·tileWidth, j·tileHeight) with i < columns
// and j < rows, without one copy per tile: a 2 × 1 texture on a 4K window
// is four million tiles.
void BlitTileGrid(QImage& destination, const QImage& source, int tileWidth, int tileHeight,
                  int columns, int rows);

// Whether that grid fills `area` (from the grid's first tile on) with copies
// of `source`: as many tiles as cover it, and the source holding every pixel
// of a tile that falls in it (a source smaller than the tile leaves gaps
// between the copies, but not in an area no larger than one tile).
bool TileGridFills(QSize area, const QImage& source, int tileWidth, int tileHeight, int columns,
                   int rows);

// The pixels an endless grid of such tiles has within `part` (in the grid's
// own coordinates, its first tile at (0, 0)), copied to `at` of
// `destination`, clipped to it. Where the source is smaller than the tile,
// `part` must stay within the source's share of a tile, as for an area the
// grid fills.
void BlitTileGridPart(QImage& destination, QPoint at, const QImage& source, int tileWidth,
                      int tileHeight, const QRect& part);

}  // namespace platform

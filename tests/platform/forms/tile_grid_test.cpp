// The grid copy (row doubling and row copies in runs on the worker pool)
// against one plain BitBlt per tile, pixel for pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "platform/forms/bitblt.h"

namespace {

QImage Pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 31 + seed) % 256, (y * 17 + seed) % 256, (x ^ y) % 256));
    return image;
}

// An image over a buffer whose lines are longer than its pixels, so code
// that assumes stride == width × 4 shows; the padding must stay untouched.
class PaddedImage {
  public:
    PaddedImage(int width, int height, int padPixels, int seed)
        : stride_((width + padPixels) * 4), bytes_(size_t(stride_) * height, 0xA5) {
        image_ = QImage(bytes_.data(), width, height, stride_, QImage::Format_RGB32);
        const QImage pattern = Pattern(width, height, seed);
        for (int y = 0; y < height; ++y)
            std::copy_n(pattern.constScanLine(y), width * 4, image_.scanLine(y));
    }
    QImage& image() { return image_; }
    const std::vector<uchar>& bytes() const { return bytes_; }

  private:
    int stride_;
    std::vector<uchar> bytes_;
    QImage image_;
};

struct GridCase {
    QSize tile;
    QSize destination;
    int columns;
    int rows;
    int sourcePad;
    int destinationPad;
    // The source's size when smaller than the tile: its top-left part.
    QSize source = {};

    QSize sourceSize() const { return source.isEmpty() ? tile : source; }
};

std::ostream& operator<<(std::ostream& out, const GridCase& c) {
    return out << "tile " << c.tile.width() << "x" << c.tile.height() << " on "
               << c.destination.width() << "x" << c.destination.height() << ", " << c.columns
               << " x " << c.rows << " tiles of a " << c.sourceSize().width() << "x"
               << c.sourceSize().height() << " source, pads " << c.sourcePad << "/"
               << c.destinationPad;
}

// Enough tiles to cover the destination plus the spare column and row the
// window's plan has.
constexpr int Covering(int length, int tile) { return length / tile + 2; }

class TileGrid : public testing::TestWithParam<GridCase> {};

TEST_P(TileGrid, GivesThePixelsOfOneCopyPerTile) {
    const GridCase& c = GetParam();
    PaddedImage source(c.sourceSize().width(), c.sourceSize().height(), c.sourcePad, 3);
    PaddedImage fast(c.destination.width(), c.destination.height(), c.destinationPad, 9);
    PaddedImage plain(c.destination.width(), c.destination.height(), c.destinationPad, 9);

    platform::BlitTileGrid(fast.image(), source.image(), c.tile.width(), c.tile.height(), c.columns,
                           c.rows);
    for (int column = 0; column < c.columns; ++column)
        for (int row = 0; row < c.rows; ++row)
            ASSERT_TRUE(platform::BitBlt(plain.image(), column * c.tile.width(),
                                         row * c.tile.height(), c.tile.width(), c.tile.height(),
                                         source.image(), 0, 0, platform::SRCCOPY));
    // The whole buffers, padding included.
    EXPECT_TRUE(fast.bytes() == plain.bytes()) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TileGrid,
    testing::Values(
        GridCase{{1, 1}, {19, 7}, Covering(19, 1), Covering(7, 1), 0, 0},
        GridCase{{2, 1}, {101, 67}, Covering(101, 2), Covering(67, 1), 0, 3},
        GridCase{{3, 3}, {100, 100}, Covering(100, 3), Covering(100, 3), 1, 0},
        GridCase{{37, 23}, {211, 97}, Covering(211, 37), Covering(97, 23), 5, 7},
        // Tiles larger than the destination: one clipped copy.
        GridCase{{300, 200}, {120, 90}, 2, 2, 0, 1},
        // Fewer tiles than cover it: the rest keeps its pixels.
        GridCase{{37, 23}, {211, 97}, 3, 2, 0, 0},
        // Large enough that the band copies run on several threads, with the
        // split falling inside a tile's rows.
        GridCase{{2, 1}, {1501, 1399}, Covering(1501, 2), Covering(1399, 1), 0, 0},
        GridCase{{37, 23}, {1501, 1399}, Covering(1501, 37), Covering(1399, 23), 0, 2},
        GridCase{{1000, 700}, {1921, 1601}, Covering(1921, 1000), Covering(1601, 700), 3, 0},
        // Only the part of a tile that fits the destination: the visible part
        // of a wide or tall picture, repeated the other way; then a source
        // narrower than tiles that repeat, which leaves gaps between them.
        GridCase{{3000, 23}, {1501, 1399}, 2, Covering(1399, 23), 0, 1, {1501, 23}},
        GridCase{{37, 2000}, {1501, 1399}, Covering(1501, 37), 2, 2, 0, {37, 1399}},
        GridCase{{300, 200}, {120, 90}, 2, 2, 0, 0, {120, 90}},
        GridCase{{37, 23}, {211, 97}, Covering(211, 37), Covering(97, 23), 0, 0, {20, 23}},
        GridCase{{37, 23}, {211, 97}, Covering(211, 37), Covering(97, 23), 0, 0, {37, 11}}));

}  // namespace

// A part of the endless grid, placed anywhere in a destination (the window's
// exposed rectangles): the same pixels as the whole grid has there.
struct PartCase {
    QSize tile;
    QRect part;
    QPoint at;
    // The source's size when smaller than the tile: its top-left part.
    QSize source = {};
};

std::ostream& operator<<(std::ostream& out, const PartCase& c) {
    return out << "tile " << c.tile.width() << "x" << c.tile.height() << ", part at " << c.part.x()
               << "," << c.part.y() << " " << c.part.width() << "x" << c.part.height() << " to "
               << c.at.x() << "," << c.at.y();
}

class TileGridPart : public testing::TestWithParam<PartCase> {};

TEST_P(TileGridPart, GivesThePixelsTheWholeGridHasThere) {
    const PartCase& c = GetParam();
    const QSize sourceSize = c.source.isEmpty() ? c.tile : c.source;
    PaddedImage source(sourceSize.width(), sourceSize.height(), 1, 3);
    const QSize gridSize(c.part.right() + 1, c.part.bottom() + 1);
    QImage whole(gridSize, QImage::Format_RGB32);
    platform::BlitTileGrid(whole, source.image(), c.tile.width(), c.tile.height(),
                           gridSize.width() / c.tile.width() + 1,
                           gridSize.height() / c.tile.height() + 1);
    PaddedImage fast(400, 300, 2, 9);
    PaddedImage expected(400, 300, 2, 9);
    platform::BlitTileGridPart(fast.image(), c.at, source.image(), c.tile.width(), c.tile.height(),
                               c.part);
    platform::BitBlt(expected.image(), c.at.x(), c.at.y(), c.part.width(), c.part.height(), whole,
                     c.part.x(), c.part.y(), platform::SRCCOPY);
    EXPECT_TRUE(fast.bytes() == expected.bytes()) << c;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, TileGridPart,
    testing::Values(PartCase{{1, 1}, {5, 7, 90, 40}, {3, 2}},
                    PartCase{{2, 1}, {3, 1, 91, 17}, {0, 0}},
                    // Narrow rows repeat from the part's own phase; wide ones
                    // start with the rest of a tile's row.
                    PartCase{{37, 23}, {50, 30, 211, 97}, {11, 13}},
                    PartCase{{300, 5}, {170, 3, 380, 60}, {7, 1}},
                    // Clipped to the destination on every side it passes.
                    PartCase{{37, 23}, {40, 20, 500, 400}, {-15, -9}},
                    // A source that holds only the part of a tile the part covers.
                    PartCase{{3000, 2000}, {100, 50, 200, 120}, {5, 5}, {300, 170}}));

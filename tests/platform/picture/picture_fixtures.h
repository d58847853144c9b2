#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Tiny picture files built byte by byte (or with Qt's writers) for the loader's tests.
namespace picturetest {

// Appends little-endian values to a byte string.
class Bytes {
  public:
    Bytes& u8(unsigned value);
    Bytes& u16(unsigned value);
    Bytes& u32(std::uint32_t value);
    Bytes& raw(std::string_view bytes);
    const std::string& str() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::string bytes_;
};

std::string Encode(const QImage& image, const char* format);  // with QImageWriter

// The largest difference of any channel of any pixel of two pictures of one
// size, as QImage::pixel gives them.
int LargestDifference(const QImage& a, const QImage& b);

// Straight alpha (ARGB32) from 0 at the left and top edges to 255 at the
// right and bottom ones, over colours that are not black where alpha is 0.
QImage TranslucentPicture(int width, int height);

// `picture` drawn whole over `background` by one painter (RGB32): how the
// preview shows a picture with alpha.
QImage DrawnOver(const QImage& picture, QColor background);

// A file of tests/platform/picture/data, whole.
std::string DataFile(const std::string& name);

// A 24-bit bottom-up BMP of one colour, with its 14-byte file header.
std::string SolidBmp(int width, int height, QRgb colour);

// A GIF whose frames each fill the whole screen with one colour.
std::string SolidFramesGif(int width, int height, const std::vector<QRgb>& frames);

// A GIF of one colour, compressed: 16384 × 16384 pixels take about 200 KB.
std::string SolidGif(int width, int height, QRgb colour);

// An uncompressed 24-bit top-left TGA 2.0 of one colour.
std::string SolidTga(int width, int height, QRgb colour);

// An icon directory; each entry is a 32-bit BMP image or, when png, a PNG.
struct IconEntry {
    int side;
    QRgb colour;
    bool png;
};
std::string Icon(const std::vector<IconEntry>& entries);

// A one-frame MNG: the image as a PNG within the MNG's header and end.
std::string Mng(const QImage& image);

// A PNG whose header claims width × height, with no real pixel data.
std::string PngClaiming(std::uint32_t width, std::uint32_t height);

// A placeable metafile: bounding box 0..right × 0..bottom in units of 1/inch
// inch, filled by one red rectangle.
// A placeable metafile with the given bounding box (in 1/inch inch) and
// records; `records` ends with the end-of-file record unless it should not.
std::string Wmf(int right, int bottom, int inch, const std::string& records);
// One record: its size in 16-bit words, function, parameters.
std::string WmfRecord(unsigned function, std::initializer_list<int> params);
std::string RedRectangleWmf(int right, int bottom, int inch);
// A metafile that writes `text` in Arial, half its height tall.
std::string TextWmf(int right, int bottom, int inch, const std::string& text);

}  // namespace picturetest

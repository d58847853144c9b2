/*
 * Builds picture files in memory for tests (BMP, GIF, TGA, icon, PNG, MNG and Windows metafile)
 * and makes, composes and compares pictures. Little-endian formats are written field by field
 * through a chaining byte builder, while PNG data comes from Qt's writer and is then patched or
 * wrapped. GIF pixels pass through a bit packer fed by one of two encoders, literal codes for
 * small frames and growing runs for huge pictures. Sizes, offsets and checksums depend on bytes
 * already built, so contents are assembled before the headers that describe them.
 */
#include "tests/platform/picture/picture_fixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace picturetest {

// Keeps the low 8 bits, so the wider writers can pass shifted values without masking them first.
Bytes& Bytes::u8(unsigned value) {
    bytes_.push_back(static_cast<char>(value & 0xFF));
    return *this;
}
// Bits above the 16th are dropped, low byte first: 0x1234 becomes 34 12. A negative int therefore
// lands as its two's complement word.
Bytes& Bytes::u16(unsigned value) { return u8(value).u8(value >> 8); }
Bytes& Bytes::u32(std::uint32_t value) { return u16(value & 0xFFFF).u16(value >> 16); }
Bytes& Bytes::raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

std::string Encode(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) throw std::runtime_error("cannot encode test picture");
    return buffer.data().toStdString();
}

// Loops over the size of `a`, so `b` must be at least as large. The formats may differ, since
// pixel() gives straight ARGB for both.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// Both sides must be at least 2, as the ramps divide by side - 1. Alpha is the lesser of the two
// ramps: at 3 × 3 the centre gets min(127, 127) = 127, and only the bottom right corner reaches
// 255.
QImage TranslucentPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + 11) % 256, (y * 53 + 7) % 256, 200,
                                 std::min(x * 255 / (width - 1), y * 255 / (height - 1))));
    return image;
}

QImage DrawnOver(const QImage& picture, QColor background) {
    QImage composed(picture.size(), QImage::Format_RGB32);
    composed.fill(background);
    // The painter is a temporary, so it has finished with `composed` before the image is returned.
    QPainter(&composed).drawImage(0, 0, picture);
    return composed;
}

std::string DataFile(const std::string& name) {
    std::ifstream in(std::string(MOSAIVO_SOURCE_DIR) + "/tests/platform/picture/data/" + name,
                     std::ios::binary);
    if (!in) throw std::runtime_error("no test file " + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string SolidBmp(int width, int height, QRgb colour) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of colour, (15 + 3) / 4
    // * 4 = 16, hence one byte of padding.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.u8(qBlue(colour)).u8(qGreen(colour)).u8(qRed(colour));
        for (int pad = width * 3; pad < rowBytes; ++pad) pixels.u8(0);
    }
    Bytes file;
    // The last field is where the pixels start: after the 14-byte file header and the 40-byte info
    // header.
    file.raw("BM").u32(14 + 40 + pixels.size()).u32(0).u32(14 + 40);
    file.u32(40).u32(width).u32(height).u16(1).u16(24).u32(0).u32(pixels.size());
    file.u32(2835).u32(2835).u32(0).u32(0);
    return file.raw(pixels.str()).str();
}

namespace {

// GIF image data of minimum code size 2: variable-width codes packed least
// significant bit first, in blocks of up to 255 bytes.
class LzwData {
  public:
    // `code` must fit in `width` bits. Putting 4, 1, 4 at 3 bits each holds 4 + (1 << 3) + (4 <<
    // 6) = 0x10C in 9 bits; byte 0x0C goes out and one bit, 1, stays held.
    void put(unsigned code, unsigned width) {
        held_ |= std::uint64_t{code} << bits_;
        bits_ += width;
        for (; bits_ >= 8; bits_ -= 8, held_ >>= 8) packed_.push_back(static_cast<char>(held_));
    }
    std::string blocks() const {
        // Works on a copy, so the bits still held stay pending in the object; in the copy they
        // become a last byte filled up with zeros.
        std::string packed = packed_;
        if (bits_ > 0) packed.push_back(static_cast<char>(held_));
        Bytes blocks;
        blocks.u8(2);
        // Each block starts with its length in one byte, so 300 packed bytes become blocks of 255
        // and 45; a block of length 0 ends the data.
        for (std::size_t at = 0; at < packed.size(); at += 255) {
            const std::string chunk = packed.substr(at, 255);
            blocks.u8(chunk.size()).raw(chunk);
        }
        return blocks.u8(0).str();
    }

  private:
    std::string packed_;
    // Bits not yet written, the oldest lowest. Fewer than 8 remain between calls, so a 12-bit code
    // always has room.
    std::uint64_t held_ = 0;
    unsigned bits_ = 0;
};

// With minimum code size 2, codes 0 to 3 are colours, the next two are control codes, and table
// entries start at 6. Codes have at most 12 bits, which limits the table to 4096.
constexpr unsigned kClear = 4, kEnd = 5, kFirstFree = 6, kTableSize = 4096;

// All-same-index pixels, with a clear code before every two pixels: the code
// width stays at 3 bits.
std::string LiteralLzw(int pixels, unsigned index) {
    LzwData data;
    for (int i = 0; i < pixels; ++i) {
        // The first code after a clear adds no table entry and the second adds only entry 6, so
        // the decoder never fills code 7 and has no cause to widen its codes. `index` must be
        // below 4, or it would read as a control code.
        if (i % 2 == 0) data.put(kClear, 3);
        data.put(index, 3);
    }
    data.put(kEnd, 3);
    return data.blocks();
}

// All-same-index pixels compressed as an LZW encoder does: each code stands
// for a run one pixel longer than the one before, and a full table starts
// afresh. About 8 million pixels per table.
std::string RunLzw(std::int64_t pixels, unsigned index) {
    LzwData data;
    unsigned width = 3;
    while (pixels > 0) {
        // The clear code goes out at the width the previous table reached, because the decoder
        // still reads at that width; only afterwards do both sides return to 3 bits.
        data.put(kClear, width);
        width = 3;
        // The run code n stands for n + 2 pixels; the index itself for one.
        for (unsigned next = kFirstFree, run = 1; pixels > 0 && next < kTableSize; ++run) {
            // The last run is cut to the pixels left and then uses an earlier entry: 5 pixels
            // become runs of 1, 2 and 2, written as `index`, 6, 6.
            const std::int64_t length = std::min<std::int64_t>(run, pixels);
            // A full-length run names the entry the decoder is just about to create: the previous
            // run plus its own first pixel. With one colour throughout, that is the same run one
            // pixel longer.
            data.put(length == 1 ? index : kFirstFree + unsigned(length) - 2, width);
            pixels -= length;
            // Widens in step with the decoder's table: after the third code entries 6 and 7 exist,
            // the next would be 8, and so the fourth code takes 4 bits. A mismatch here would
            // garble all later codes.
            if (next > (1u << width) - 1 && width < 12) ++width;
            ++next;
        }
    }
    data.put(kEnd, width);
    return data.blocks();
}

// The CRC-32 that PNG and MNG chunks carry, one bit at a time.
std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (char byte : bytes) {
        // Without the cast a byte above 0x7F could be sign-extended and disturb the upper 24 bits.
        crc ^= static_cast<std::uint8_t>(byte);
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Overwrites four existing bytes; the string must already reach at + 4.
void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::string IconBmpImage(int side, QRgb colour) {
    Bytes image;
    // An icon's bitmap has no file header, and its stated height counts the colour rows and the
    // mask rows together, hence 2 * side.
    image.u32(40).u32(side).u32(2 * side).u16(1).u16(32).u32(0).u32(0);
    image.u32(0).u32(0).u32(0).u32(0);
    for (int i = 0; i < side * side; ++i)
        image.u8(qBlue(colour)).u8(qGreen(colour)).u8(qRed(colour)).u8(255);
    // The mask has one bit a pixel in rows padded to 32 bits: side 16 takes 4 bytes a row, side 33
    // takes 8. Zero bits mask nothing out.
    const int maskRow = (side + 31) / 32 * 4;
    for (int i = 0; i < maskRow * side; ++i) image.u8(0);
    return image.str();
}

}  // namespace

// Each frame is drawn in the table colour of its own number, so `frames` may hold at most four:
// index 4 would be the clear code.
std::string SolidFramesGif(int width, int height, const std::vector<QRgb>& frames) {
    Bytes gif;
    gif.raw("GIF89a").u16(width).u16(height).u8(0x81).u8(0).u8(0);  // 4-colour table
    for (int i = 0; i < 4; ++i) {
        // The header promises four colours, so unused places are filled with black.
        const QRgb colour = i < int(frames.size()) ? frames[i] : 0;
        gif.u8(qRed(colour)).u8(qGreen(colour)).u8(qBlue(colour));
    }
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        gif.u8(0x21).u8(0xF9).u8(4).u8(0).u16(10).u8(0).u8(0);  // 0.1 s per frame
        gif.u8(0x2C).u16(0).u16(0).u16(width).u16(height).u8(0);
        gif.raw(LiteralLzw(width * height, static_cast<unsigned>(frame)));
    }
    return gif.u8(0x3B).str();
}

std::string SolidGif(int width, int height, QRgb colour) {
    Bytes gif;
    gif.raw("GIF89a").u16(width).u16(height).u8(0x81).u8(0).u8(0);  // 4-colour table
    // Entry 1 is the colour drawn below; the other three only fill the table.
    gif.u8(0).u8(0).u8(0).u8(qRed(colour)).u8(qGreen(colour)).u8(qBlue(colour));
    gif.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
    gif.u8(0x2C).u16(0).u16(0).u16(width).u16(height).u8(0);
    return gif.raw(RunLzw(std::int64_t{width} * height, 1)).u8(0x3B).str();
}

std::string SolidTga(int width, int height, QRgb colour) {
    Bytes tga;
    tga.u8(0).u8(0).u8(2).u16(0).u16(0).u8(0).u16(0).u16(0).u16(width).u16(height);
    // 24 bits a pixel; 0x20 puts the first row at the top.
    tga.u8(24).u8(0x20);
    for (int i = 0; i < width * height; ++i)
        tga.u8(qBlue(colour)).u8(qGreen(colour)).u8(qRed(colour));
    // Qt's reader wants the footer of TGA 2.0.
    return tga.u32(0).u32(0).raw(std::string_view("TRUEVISION-XFILE.\0", 18)).str();
}

std::string Icon(const std::vector<IconEntry>& entries) {
    // Every image is encoded before the directory is written, since the directory states their
    // sizes and offsets.
    std::vector<std::string> images;
    for (const IconEntry& entry : entries) {
        if (!entry.png) {
            images.push_back(IconBmpImage(entry.side, entry.colour));
            continue;
        }
        QImage image(entry.side, entry.side, QImage::Format_ARGB32);
        image.fill(entry.colour);
        images.push_back(Encode(image, "png"));
    }
    Bytes icon;
    icon.u16(0).u16(1).u16(entries.size());
    // Images start after the 6-byte header and 16 bytes per entry, so at 38 for two entries; they
    // must then follow in directory order.
    std::uint32_t offset = 6 + 16 * entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The side is stored in one byte, where 0 means 256.
        const int side = entries[i].side >= 256 ? 0 : entries[i].side;
        icon.u8(side).u8(side).u8(0).u8(0).u16(1).u16(32).u32(images[i].size()).u32(offset);
        offset += images[i].size();
    }
    for (const std::string& image : images) icon.raw(image);
    return icon.str();
}

std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
    QImage pixel(1, 1, QImage::Format_Mono);
    pixel.fill(0);
    std::string png = Encode(pixel, "png");
    // The IHDR chunk follows the 8-byte signature: length, type, width, height, ..., CRC.
    PutBigEndian(png, 16, width);
    PutBigEndian(png, 20, height);
    // The CRC covers the 4-byte type and 13 bytes of data, from 12 to 28, so it is taken after
    // both sizes are patched; a stale one would let a reader reject the header before looking at
    // the size.
    PutBigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)));
    return png;
}

std::string Mng(const QImage& image) {
    std::string header(8, '\0');
    PutBigEndian(header, 0, std::uint32_t(image.width()));
    PutBigEndian(header, 4, std::uint32_t(image.height()));
    header += std::string(20, '\0');  // ticks, layers, frames, play time, profile: unsaid
    std::string mhdr = std::string(4, '\0') + "MHDR" + header + std::string(4, '\0');
    PutBigEndian(mhdr, 0, std::uint32_t(header.size()));
    // The CRC covers type and data but not the length; it sits after the 8 bytes of length and
    // type and the 28 of data.
    PutBigEndian(mhdr, 8 + header.size(),
                 Crc32(std::string_view(mhdr).substr(4, 4 + header.size())));
    std::string mend = std::string(4, '\0') + "MEND" + std::string(4, '\0');
    PutBigEndian(mend, 8, Crc32("MEND"));
    // The PNG's chunks without its signature.
    return "\x8AMNG\r\n\x1A\n" + mhdr + Encode(image, "png").substr(8) + mend;
}

std::string WmfRecord(unsigned function, std::initializer_list<int> params) {
    Bytes record;
    // The size counts itself (two words) and the function (one) besides the parameters.
    record.u32(3 + params.size()).u16(function);
    for (int param : params) record.u16(static_cast<unsigned>(param));
    return record.str();
}

std::string Wmf(int right, int bottom, int inch, const std::string& records) {
    Bytes placeable;
    placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(right).u16(bottom).u16(inch).u32(0);
    unsigned checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, so it is appended only after they
    // are complete.
    for (std::size_t at = 0; at < 20; at += 2)
        checksum ^= std::uint8_t(placeable.str()[at]) | std::uint8_t(placeable.str()[at + 1]) << 8;
    placeable.u16(checksum);
    // The header states the longest record in 16-bit words; records that
    // end early or claim no length leave the least that libwmf accepts.
    std::uint32_t longest = 9;
    for (std::size_t at = 0; at + 4 <= records.size();) {
        std::uint32_t words = 0;
        for (int byte = 3; byte >= 0; --byte)
            words = words << 8 | std::uint8_t(records[at + std::size_t(byte)]);
        // A length of 0 would never advance `at`, and the loop would not end.
        if (words == 0) break;
        longest = std::max(longest, words);
        at += std::size_t{words} * 2;
    }
    Bytes header;
    // The file size is in words and includes this 18-byte header: 6 bytes of records give (18 + 6)
    // / 2 = 12.
    header.u16(1).u16(9).u16(0x0300).u32((18 + records.size()) / 2).u16(1).u32(longest).u16(0);
    return placeable.raw(header.str()).raw(records).str();
}

// Parameters are stored in the reverse of the drawing call's order. The brush is the first object
// created, so SelectObject picks it as number 0.
std::string RedRectangleWmf(int right, int bottom, int inch) {
    return Wmf(
        right, bottom, inch,
        WmfRecord(0x020B, {0, 0}) +                     // SetWindowOrg(y, x)
            WmfRecord(0x020C, {bottom, right}) +        // SetWindowExt(y, x)
            WmfRecord(0x02FC, {0, 0xFF, 0, 0}) +        // CreateBrushIndirect: solid red
            WmfRecord(0x012D, {0}) +                    // SelectObject
            WmfRecord(0x041B, {bottom, right, 0, 0}) +  // Rectangle(bottom, right, top, left)
            WmfRecord(0x0000, {}));                     // end of file
}

std::string TextWmf(int right, int bottom, int inch, const std::string& text) {
    std::string textWords = text;
    // Records are made of whole words, so odd text gets a zero byte, while the stated length stays
    // that of the text.
    if (textWords.size() % 2 != 0) textWords += '\0';
    Bytes textOut;
    // Size, function, length, text, then two words of position: "Hi!" is padded to 2 words, giving
    // 3 + 1 + 2 + 2 = 8, with a stated length of 3.
    textOut.u32(3 + 1 + textWords.size() / 2 + 2).u16(0x0521).u16(text.size()).raw(textWords);
    textOut.u16(bottom / 2).u16(right / 8);  // y, x
    return Wmf(right, bottom, inch,
               WmfRecord(0x020B, {0, 0}) +               // SetWindowOrg(y, x)
                   WmfRecord(0x020C, {bottom, right}) +  // SetWindowExt(y, x)
                   // CreateFontIndirect: height, width, escapement, orientation,
                   // weight, four words of flags, then the face name "Arial".
                   WmfRecord(0x02FB, {-bottom / 2, 0, 0, 0, 400, 0, 0, 0, 0, 'A' | 'r' << 8,
                                      'i' | 'a' << 8, 'l', 0}) +
                   WmfRecord(0x012D, {0}) +  // SelectObject
                   textOut.str() + WmfRecord(0x0000, {}));
}

}  // namespace picturetest

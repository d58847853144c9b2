#include "tests/platform/picture/codecs/hostile_samples.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <stdexcept>

#include "tests/platform/picture/picture_fixtures.h"

namespace picturetest {

std::string GifScreenClaiming(unsigned width, unsigned height) {
    Bytes gif;
    gif.raw("GIF89a").u16(width).u16(height).u8(0x80).u8(0).u8(0);  // 2-colour table
    gif.u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
    gif.u8(0x2C).u16(0).u16(0).u16(1).u16(1).u8(0);
    gif.u8(2).u8(2).u8(0x4C).u8(0x01).u8(0);  // clear, index 1, end of information
    return gif.u8(0x3B).str();
}

std::string JpegClaiming(unsigned width, unsigned height) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    std::string jpeg = Encode(image, "jpeg");
    const std::size_t frame = jpeg.find("\xFF\xC0");
    // Frame header: marker, length, precision, height, width (big-endian).
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

std::string ManyScanJpeg(int scans, bool exif) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(90, 30, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image)) throw std::runtime_error("cannot encode test picture");
    std::string jpeg = buffer.data().toStdString();
    // Scans run from their start-of-scan marker to the next marker that is no
    // restart; the last one ends at the end-of-image marker.
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    const std::size_t last = jpeg.rfind("\xFF\xDA");
    int written = 0;
    for (std::size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos;
         at = jpeg.find("\xFF\xDA", at + 2))
        ++written;
    const std::string repeated = jpeg.substr(last, end - last);
    std::string more;
    for (; written < scans; ++written) more += repeated;
    jpeg.insert(end, more);
    if (exif) {
        Bytes app1;
        app1.raw("\xFF\xE1").u8(0).u8(2 + 6 + 8).raw(std::string_view("Exif\0\0", 6));
        app1.raw("II").u16(42).u32(0);  // a TIFF header with no directory
        jpeg.insert(2, app1.str());
    }
    return jpeg;
}

std::string TiffClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes tiff;
    tiff.raw("II").u16(42).u32(8);
    auto tag = [&](unsigned id, unsigned type, std::uint32_t value) {
        tiff.u16(id).u16(type).u32(1).u32(value);
    };
    const unsigned kShort = 3, kLong = 4;
    tiff.u16(8);
    tag(256, kLong, width);
    tag(257, kLong, height);
    tag(258, kShort, 8);                  // bits per sample
    tag(259, kShort, 1);                  // no compression
    tag(262, kShort, 1);                  // black is zero
    tag(273, kLong, 8 + 2 + 8 * 12 + 4);  // the strip follows the directory
    tag(278, kLong, 1);                   // rows per strip
    tag(279, kLong, width);               // strip bytes
    return tiff.u32(0).u32(0).str();
}

std::string TgaClaiming(unsigned width, unsigned height) {
    Bytes tga;
    tga.u8(0).u8(0).u8(2).u16(0).u16(0).u8(0).u16(0).u16(0).u16(width).u16(height);
    tga.u8(24).u8(0x20).u8(1).u8(2).u8(3);
    return tga.u32(0).u32(0).raw(std::string_view("TRUEVISION-XFILE.\0", 18)).str();
}

std::string TgaPacketsClaiming(unsigned width, unsigned height, const std::string& packets) {
    Bytes tga;
    tga.u8(0).u8(0).u8(11).u16(0).u16(0).u8(0).u16(0).u16(0).u16(width).u16(height);
    tga.u8(8).u8(0).raw(packets);
    return tga.u32(0).u32(0).raw(std::string_view("TRUEVISION-XFILE.\0", 18)).str();
}

std::string TgaIndexPastItsMap() {
    Bytes tga;
    tga.u8(0).u8(1).u8(1).u16(0).u16(2).u8(24).u16(0).u16(0).u16(2).u16(1);
    tga.u8(8).u8(0).raw(std::string_view("\0\0\0\xFF\xFF\xFF\x01\x02", 8));
    return tga.u32(0).u32(0).raw(std::string_view("TRUEVISION-XFILE.\0", 18)).str();
}

std::string BmpClaiming(std::int32_t width, std::int32_t height) {
    Bytes bmp;
    bmp.raw("BM").u32(14 + 40 + 64).u32(0).u32(14 + 40);
    bmp.u32(40).u32(width).u32(height).u16(1).u16(24).u32(0).u32(0);
    bmp.u32(2835).u32(2835).u32(0).u32(0);
    return bmp.raw(std::string(64, '\x7F')).str();
}

std::string SkippingRleBmp(int side) {
    Bytes codes;
    for (int y = 0; y + 255 < side; y += 255) codes.u8(0).u8(2).u8(0).u8(255);  // move up
    codes.u8(0).u8(1);                                                          // end of bitmap
    Bytes bmp;
    const std::uint32_t pixels = 14 + 40 + 4 * 256;
    bmp.raw("BM").u32(pixels + codes.size()).u32(0).u32(pixels);
    bmp.u32(40).u32(side).u32(side).u16(1).u16(8).u32(1).u32(codes.size());
    bmp.u32(2835).u32(2835).u32(256).u32(0);
    for (int i = 0; i < 256; ++i) bmp.u8(i).u8(i).u8(i).u8(0);
    return bmp.raw(codes.str()).str();
}

std::string IconClaiming(unsigned count, const std::vector<IconDirectoryEntry>& entries,
                         const std::string& data) {
    Bytes icon;
    icon.u16(0).u16(1).u16(count);
    for (const IconDirectoryEntry& entry : entries) {
        const unsigned side = entry.side >= 256 ? 0 : static_cast<unsigned>(entry.side);
        icon.u8(side).u8(side).u8(0).u8(0).u16(1).u16(32).u32(entry.bytes).u32(entry.offset);
    }
    return icon.raw(data).str();
}

}  // namespace picturetest

/*
 * Builds DDS, Radiance, OpenEXR, Photoshop, KTX and Targa files in memory and returns each as a
 * string of bytes, with no state kept between calls. Most formats are written field by field:
 * little-endian fields go through Bytes, big-endian ones through BigBytes. The OpenEXR files are
 * instead written by the OpenEXR library itself into a MemoryOutput, whose bytes are read once the
 * library's file object is gone. The BC1 and BC6H builders return bare blocks without a header,
 * which can serve as the data of a DDS file. Sizes and counts in the headers come largely from the
 * caller and are not checked against the data that follows.
 */
#include "tests/platform/picture/texture_fixtures.h"

#include <ImfChannelList.h>
#include <ImfDeepFrameBuffer.h>
#include <ImfDeepScanLineOutputFile.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfOutputFile.h>
#include <ImfPartType.h>
#include <ImfRgbaFile.h>
#include <ImfTiledOutputFile.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "tests/platform/picture/picture_fixtures.h"

namespace picturetest {
namespace {

// Puts the first character in the lowest byte, so a little-endian write gives the name back in
// reading order: "DX10" becomes 0x30315844. Characters past the fourth are ignored, and a shorter
// name leaves the upper bytes zero.
std::uint32_t FourCcValue(std::string_view name) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < name.size() && i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(name[i])) << (8 * i);
    return value;
}

// Returns 128 bytes: the 4-byte magic and a 124-byte header, whose own size field leaves the magic
// out. Adding or dropping a field would shift the pixel data that the callers append straight
// after it.
std::string DdsHeader(std::uint32_t width, std::uint32_t height, const DdsPixelFormat& format,
                      std::uint32_t mipCount, std::uint32_t caps2) {
    Bytes header;
    // Height comes before width in this format. The 0x20000 flag marks the mip count as meaningful
    // and is set only above one level.
    header.raw("DDS ").u32(124).u32(0x1007 | (mipCount > 1 ? 0x20000 : 0)).u32(height).u32(width);
    header.u32(0).u32(0).u32(mipCount);
    for (int i = 0; i < 11; ++i) header.u32(0);
    header.u32(32).u32(format.flags).u32(FourCcValue(format.fourCc)).u32(format.bitCount);
    header.u32(format.red).u32(format.green).u32(format.blue).u32(format.alpha);
    header.u32(0x1000 | (caps2 ? 0x8 : 0)).u32(caps2).u32(0).u32(0).u32(0);
    return header.str();
}

// Big-endian fields for Photoshop files.
class BigBytes {
  public:
    // Keeps the low eight bits, which lets the wider writers pass shifted values without masking
    // them first.
    BigBytes& u8(unsigned value) {
        bytes_.push_back(char(value & 0xFF));
        return *this;
    }
    // High byte first: 0x1234 is stored as 12 34. The wider writers build on this one, so the byte
    // order is decided here.
    BigBytes& u16(unsigned value) { return u8(value >> 8).u8(value); }
    BigBytes& u32(std::uint32_t value) { return u16(value >> 16).u16(value & 0xFFFF); }
    BigBytes& u64(std::uint64_t value) {
        return u32(std::uint32_t(value >> 32)).u32(std::uint32_t(value));
    }
    BigBytes& raw(std::string_view bytes) {
        bytes_.append(bytes);
        return *this;
    }
    const std::string& str() const { return bytes_; }

  private:
    std::string bytes_;
};

// PackBits with runs of three or more, literals between them.
std::string PackBits(const std::string& row) {
    std::string packed;
    for (std::size_t at = 0; at < row.size();) {
        std::size_t run = 1;
        while (at + run < row.size() && row[at + run] == row[at] && run < 128) ++run;
        if (run >= 3) {
            // The count byte is 257 minus the run, so 3 gives 254 and the longest run, 128, gives
            // 129. "AAAB" packs to FE 41 00 42.
            packed += char(257 - run);
            packed += row[at];
            at += run;
            continue;
        }
        // A literal stops where three equal bytes begin, so that they can become a run. It holds
        // at least one byte, because a run of three at this position was ruled out above; without
        // that the outer loop would not advance.
        std::size_t literal = 0;
        while (at + literal < row.size() && literal < 128) {
            const std::size_t next = at + literal;
            if (next + 2 < row.size() && row[next] == row[next + 1] && row[next] == row[next + 2])
                break;
            ++literal;
        }
        // Literal counts are stored less one, giving 0 to 127. Together with the run codes from
        // 129 up, this leaves 128 unused.
        packed += char(literal - 1);
        packed += row.substr(at, literal);
        at += literal;
    }
    return packed;
}

// Seekable output stream over a string, for the OpenEXR writers. They go back to fill in the table
// of chunk offsets after the pixels, so writes have to land at the current position and not just
// at the end.
class MemoryOutput : public Imf::OStream {
  public:
    MemoryOutput() : Imf::OStream("memory") {}
    void write(const char c[], int n) override {
        // Grows the string only when the write passes its end; a write after seeking back
        // overwrites in place and keeps the bytes behind it.
        if (at_ + std::size_t(n) > bytes_.size()) bytes_.resize(at_ + std::size_t(n));
        std::memcpy(bytes_.data() + at_, c, std::size_t(n));
        at_ += std::size_t(n);
    }
    std::uint64_t tellp() override { return at_; }
    void seekp(std::uint64_t position) override { at_ = position; }
    const std::string& str() const { return bytes_; }

  private:
    std::string bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::string Dds(std::uint32_t width, std::uint32_t height, const DdsPixelFormat& format,
                const std::string& data, std::uint32_t mipCount, std::uint32_t caps2) {
    return DdsHeader(width, height, format, mipCount, caps2) + data;
}

// The "DX10" code in the pixel format announces the 20-byte extension header, which must sit
// between the main header and the data.
std::string DdsDx10(std::uint32_t width, std::uint32_t height, std::uint32_t dxgiFormat,
                    std::uint32_t arraySize, const std::string& data) {
    Bytes dx10;
    dx10.u32(dxgiFormat).u32(3).u32(0).u32(arraySize).u32(0);
    return DdsHeader(width, height, FourCc("DX10"), 1, 0) + dx10.str() + data;
}

// Both endpoints hold the same colour and all the 2-bit indices are 0, so each of the 16 texels
// selects the first endpoint. The block is 8 bytes.
std::string SolidBc1Block(std::uint16_t colour) {
    return Bytes().u16(colour).u16(colour).u32(0).str();
}

// Appends the low bits of the value, least significant first, continuing where the previous call
// stopped. After put(3, 5) and put(0x3FF, 10) the first two bytes are E3 7F. Bits are only ever
// set, so bytes_ has to start as zeros, and the caller must keep the total within its size.
BlockWriter& BlockWriter::put(std::uint64_t value, int bits) {
    for (int i = 0; i < bits; ++i, ++at_)
        if (value >> i & 1) bytes_[std::size_t(at_ / 8)] |= std::uint8_t(1u << (at_ % 8));
    return *this;
}

std::string BlockWriter::str() const { return std::string(bytes_.begin(), bytes_.end()); }

// One-region BC6H block with grey endpoints: the first texel is e0 and the other fifteen are e1.
// The fields add up to exactly 128 bits: 5 for the mode, 60 for the endpoints, 3 for the first
// index and 60 for the rest.
std::string Bc6hMode3Block(int e0, int e1) {
    BlockWriter block;
    block.put(3, 5);
    // The mask keeps ten bits in two's complement, so an endpoint of -1 is stored as 0x3FF.
    for (int e : {e0, e0, e0, e1, e1, e1}) block.put(std::uint64_t(e) & 0x3FF, 10);
    // The first texel's index has three bits because the format takes its top bit as zero. Writing
    // four would push every later index out of place.
    block.put(0, 3);
    for (int texel = 1; texel < 16; ++texel) block.put(15, 4);  // index 15 reaches e1
    return block.str();
}

// Returns 64 blocks, or 1024 bytes: four with random contents for each of 16 mode values. Of
// these, 19 and 31 are reserved by the format, so a decoder also meets blocks without a valid
// mode.
std::string EveryBc6hMode() {
    // The fixed seed and the direct use of the generator, without a distribution, give the same
    // bytes with every standard library.
    std::mt19937 random(6);
    std::string blocks;
    for (int mode : {0, 1, 2, 6, 10, 14, 18, 22, 26, 30, 3, 7, 11, 15, 19, 31})
        for (int i = 0; i < 4; ++i) {
            std::array<std::uint8_t, 16> block{};
            for (std::uint8_t& byte : block) byte = std::uint8_t(random());
            // Modes 0 and 1 take two bits, the others five.
            const int modeMask = mode < 2 ? 0x3 : 0x1F;
            // Replaces just the mode bits and leaves the others random. For mode 1 the upper six
            // bits of the byte survive, for mode 6 the upper three.
            block[0] = std::uint8_t((block[0] & ~modeMask) | mode);
            blocks.append(block.begin(), block.end());
        }
    return blocks;
}

// The empty line ends the header variables; the resolution line must come right after it and the
// scanlines right after that. The resolution text is passed through unchecked, so callers choose
// the axis order and signs.
std::string Radiance(std::string_view resolution, const std::string& scanlines) {
    return "#?RADIANCE\n# made by the tests\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.0\n\n" +
           std::string(resolution) + "\n" + scanlines;
}

std::string FlatScanline(const std::vector<Rgbe>& pixels) {
    std::string bytes;
    for (const Rgbe& p : pixels) bytes.append(reinterpret_cast<const char*>(p.data()), 4);
    return bytes;
}

// Stores the four components one after another, each packed by itself, behind a marker of 2, 2 and
// the width in big-endian order. A width of 300 gives 2 2 1 44.
std::string RunLengthScanline(const std::vector<Rgbe>& pixels) {
    const std::size_t width = pixels.size();
    std::string bytes = {2, 2, char(width >> 8), char(width & 0xFF)};
    for (std::size_t c = 0; c < 4; ++c) {
        std::string component;
        for (const Rgbe& p : pixels) component += char(p[c]);
        for (std::size_t at = 0; at < width;) {
            std::size_t run = 1;
            while (at + run < width && component[at + run] == component[at] && run < 127) ++run;
            if (run >= 3) {
                // Runs are marked by adding 128 to the count, so 127 is the longest that fits in
                // the byte. The component values 5 5 5 7 become 131 5 1 7.
                bytes += char(128 + run);
                bytes += component[at];
                at += run;
            } else {
                // The run is below three here, so a literal carries one or two equal bytes and
                // differing neighbours each get their own count byte.
                const std::size_t literal = std::min<std::size_t>(run, width - at);
                bytes += char(literal);
                bytes += component.substr(at, literal);
                at += literal;
            }
        }
    }
    return bytes;
}

// Writes a single pixel whose channels are all zero, which lets a test pick any set of channel
// names.
std::string BlackExr(const std::vector<std::string>& channels, ExrType type) {
    const Imf::PixelType pixelType = type == ExrType::kUint   ? Imf::UINT
                                     : type == ExrType::kHalf ? Imf::HALF
                                                              : Imf::FLOAT;
    Imf::Header header(1, 1);
    // Four zero bytes per channel are enough for each of the three pixel types. The vector has its
    // full size before the slices take pointers into it and must not grow afterwards.
    std::vector<std::array<char, 4>> values(channels.size(), std::array<char, 4>{});
    Imf::FrameBuffer frame;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        header.channels().insert(channels[c], Imf::Channel(pixelType));
        frame.insert(channels[c], Imf::Slice(pixelType, values[c].data(), 4, 4));
    }
    MemoryOutput out;
    {
        // The inner scope matters: the file object completes the chunk offset table in its
        // destructor, so the bytes may be read only after it has ended. The other EXR builders
        // follow the same order.
        Imf::OutputFile file(out, header);
        file.setFrameBuffer(frame);
        file.writePixels(1);
    }
    return out.str();
}

// Writes interleaved RGB, given row by row from the top, as scanlines or as 2 by 2 tiles. The
// vector must hold width times height pixels and may not be empty, since the slices point into its
// first element.
std::string Exr(int width, int height, ExrLayout layout,
                const std::vector<std::array<float, 3>>& rgb) {
    const Imf::PixelType type = layout.halfFloats ? Imf::HALF : Imf::FLOAT;
    Imf::Header header(width, height);
    header.compression() = Imf::NO_COMPRESSION;
    for (const char* name : {"R", "G", "B"}) header.channels().insert(name, Imf::Channel(type));
    if (layout.tiled) header.setTileDescription(Imf::TileDescription(2, 2, Imf::ONE_LEVEL));

    // The half copy is filled for both layouts, but the slices point to it only when halfFloats is
    // set.
    std::vector<std::array<Imath::half, 3>> halves(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c) halves[i][c] = rgb[i][c];
    Imf::FrameBuffer frame;
    for (std::size_t c = 0; c < 3; ++c) {
        // Each slice starts at its own component of the first pixel and steps over whole pixels.
        // With floats and a width of 3, that is 12 bytes along a row and 36 between rows. The cast
        // drops const because Slice takes a plain char pointer; writing only reads through it.
        char* base = layout.halfFloats ? reinterpret_cast<char*>(&halves[0][c])
                                       : reinterpret_cast<char*>(const_cast<float*>(&rgb[0][c]));
        const std::size_t pixel = layout.halfFloats ? sizeof(halves[0]) : sizeof(rgb[0]);
        frame.insert(std::string(1, "RGB"[c]),
                     Imf::Slice(type, base, pixel, pixel * std::size_t(width)));
    }
    MemoryOutput out;
    if (layout.tiled) {
        Imf::TiledOutputFile file(out, header);
        file.setFrameBuffer(frame);
        // The tile ranges include their last index. A 3 by 3 picture has two tiles each way, so
        // both ranges run from 0 to 1.
        file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
    } else {
        Imf::OutputFile file(out, header);
        file.setFrameBuffer(frame);
        file.writePixels(height);
    }
    return out.str();
}

// Needs memory for just one row of source pixels, however tall the picture, and the equal values
// compress well. This makes large pictures cheap to produce.
std::string SolidExr(int width, int height, std::array<float, 3> rgb) {
    Imf::Header header(width, height);
    header.compression() = Imf::RLE_COMPRESSION;
    // One row, which every row of the picture reads (a y stride of 0).
    std::vector<std::array<Imath::half, 3>> row(std::size_t(width), {rgb[0], rgb[1], rgb[2]});
    Imf::FrameBuffer frame;
    for (std::size_t c = 0; c < 3; ++c) {
        const std::string name(1, "RGB"[c]);
        header.channels().insert(name, Imf::Channel(Imf::HALF));
        frame.insert(name,
                     Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&row[0][c]), sizeof(row[0]), 0));
    }
    MemoryOutput out;
    {
        Imf::OutputFile file(out, header);
        file.setFrameBuffer(frame);
        file.writePixels(height);
    }
    return out.str();
}

// EXR colours are stored already multiplied by alpha, so the grey passed in is what a reader gets
// after dividing again. Grey 0.5 with alpha 0.5 is stored as 0.25 in the three colours.
std::string TranslucentExr(float grey, float alpha) {
    Imf::Header header(1, 1);
    const Imath::half stored = grey * alpha;
    Imf::Rgba pixel(stored, stored, stored, alpha);
    MemoryOutput out;
    {
        Imf::RgbaOutputFile file(out, header, Imf::WRITE_RGBA);
        file.setFrameBuffer(&pixel, 1, 1);
        file.writePixels(1);
    }
    return out.str();
}

// The header declares the full size although no pixel data follows, so a reader sees the claimed
// dimensions in a file with nothing to decode.
std::string ExrClaiming(int width, int height) {
    Imf::Header header(width, height);
    header.channels().insert("R", Imf::Channel(Imf::HALF));
    MemoryOutput out;
    { Imf::OutputFile file(out, header); }  // ends without a pixel written
    return out.str();
}

// Writes a deep scanline file with one Z sample of 1.0 in every pixel.
std::string DeepExr(int width, int height) {
    Imf::Header header(width, height);
    header.setType(Imf::DEEPSCANLINE);
    // The header's default, ZIP, is not available for deep data, so a compression that deep files
    // accept has to be set.
    header.compression() = Imf::ZIPS_COMPRESSION;
    header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    std::vector<unsigned> counts(pixels, 1);
    std::vector<float> depths(pixels, 1.0f);
    // Deep slices reach samples through one pointer per pixel. These point into depths, which must
    // stay unchanged in size until the file is written.
    std::vector<float*> samples(pixels);
    for (std::size_t i = 0; i < pixels; ++i) samples[i] = &depths[i];
    Imf::DeepFrameBuffer frame;
    frame.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()),
                                            sizeof(unsigned),
                                            sizeof(unsigned) * std::size_t(width)));
    // The first two strides step through the pointers, by pixel and by row; the last steps between
    // the samples of one pixel.
    frame.insert("Z",
                 Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(samples.data()), sizeof(float*),
                                sizeof(float*) * std::size_t(width), sizeof(float)));
    MemoryOutput out;
    {
        Imf::DeepScanLineOutputFile file(out, header);
        file.setFrameBuffer(frame);
        file.writePixels(height);
    }
    return out.str();
}

namespace {

// A document's sections up to its image data.
std::string PsdHead(const PsdDocument& doc, std::size_t channels) {
    // The fixed header is 26 bytes. The channel count is a parameter and not read from
    // doc.channels, because SolidRgbPsd leaves that vector empty.
    BigBytes file;
    file.raw("8BPS").u16(doc.large ? 2 : 1).u32(0).u16(0).u16(unsigned(channels));
    file.u32(std::uint32_t(doc.height)).u32(std::uint32_t(doc.width)).u16(unsigned(doc.depth));
    file.u16(unsigned(doc.mode));
    file.u32(std::uint32_t(doc.colourData.size())).raw(doc.colourData);

    // The version-information resource: version, "has real merged data", two empty names, version.
    const std::string versionInfo =
        BigBytes().u32(1).u8(doc.mergedImageIsReal ? 1 : 0).u32(0).u32(0).u32(1).str();
    // The version data is 17 bytes, and resources are padded to an even length. The final zero is
    // that padding: the resource's own size says 17, while the section's length counts the pad
    // too.
    BigBytes resources;
    resources.raw("8BIM")
        .u16(0x0421)
        .u16(0)
        .u32(std::uint32_t(versionInfo.size()))
        .raw(versionInfo)
        .u8(0);
    file.u32(std::uint32_t(resources.str().size())).raw(resources.str());

    BigBytes layers;  // layer info of no layers (its count says whether the merged image has alpha)
    if (doc.large)
        layers.u64(2);
    else
        layers.u32(2);
    // The count is read as a signed 16-bit number, so 0xFFFF is -1: still no layers, but the
    // negative sign marks the merged image's transparency.
    layers.u16(doc.mergedTransparency ? 0xFFFF : 0);
    if (doc.large)
        file.u64(layers.str().size()).raw(layers.str());
    else
        file.u32(std::uint32_t(layers.str().size())).raw(layers.str());
    return file.str();
}

// The image data section of these stored rows, every row of each channel in turn.
std::string PsdImageData(const PsdDocument& doc, const std::vector<std::string>& rows) {
    BigBytes data;
    // Run-length data needs the packed length of every row, for all channels, ahead of the first
    // row. The lengths take two bytes, or four in the large format, so a packed row in an ordinary
    // file must stay under 65536 bytes.
    data.u16(doc.runLength ? 1 : 0);
    if (doc.runLength)
        for (const std::string& row : rows) {
            if (doc.large)
                data.u32(std::uint32_t(row.size()));
            else
                data.u16(unsigned(row.size()));
        }
    for (const std::string& row : rows) data.raw(row);
    return data.str();
}

}  // namespace

// Turns each channel plane into rows, packing every row separately so that its length can go into
// the table. Each plane must hold width times height values. Without image data the result ends
// after the layer section.
std::string Psd(const PsdDocument& doc) {
    const std::string head = PsdHead(doc, doc.channels.size());
    if (!doc.withImageData) return head;
    std::vector<std::string> rows;
    for (const auto& plane : doc.channels)
        for (int y = 0; y < doc.height; ++y) {
            BigBytes row;
            for (int x = 0; x < doc.width; ++x) {
                // Planes hold 16-bit values at every depth. At depth 8 just the low byte is
                // stored, otherwise both bytes, high one first.
                const std::uint16_t v = plane[std::size_t(y * doc.width + x)];
                if (doc.depth == 8)
                    row.u8(v);
                else
                    row.u16(v);
            }
            rows.push_back(doc.runLength ? PackBits(row.str()) : row.str());
        }
    return head + PsdImageData(doc, rows);
}

// Packs one row per colour and repeats it height times, so no full planes are built. The rows have
// one byte per pixel, which relies on PsdDocument's default depth being 8. The colour's alpha is
// ignored.
std::string SolidRgbPsd(int width, int height, QRgb colour) {
    PsdDocument doc;
    doc.width = width;
    doc.height = height;
    doc.runLength = true;
    std::vector<std::string> rows;
    for (const int value : {qRed(colour), qGreen(colour), qBlue(colour)}) {
        const std::string row = PackBits(std::string(std::size_t(width), char(value)));
        rows.insert(rows.end(), std::size_t(height), row);
    }
    return PsdHead(doc, 3) + PsdImageData(doc, rows);
}

// The length covers the key, its terminating zero and the value, but not the padding to four
// bytes. Key "key" with value "ab" gives a length of 6 followed by 8 bytes.
std::string KtxKeyValue(std::string_view key, std::string_view value, bool bigEndian) {
    std::string pair = std::string(key) + '\0' + std::string(value);
    const std::uint32_t length = std::uint32_t(pair.size());
    pair.resize((pair.size() + 3) / 4 * 4, '\0');
    return (bigEndian ? BigBytes().u32(length).str() : Bytes().u32(length).str()) + pair;
}

// Only the 32-bit fields follow the chosen byte order. Metadata and images are copied as they are,
// so the caller supplies them in the matching order.
std::string Ktx1(const Ktx1File& file) {
    const auto u32 = [&](std::uint32_t value) {
        return file.bigEndian ? BigBytes().u32(value).str() : Bytes().u32(value).str();
    };
    std::string bytes("\xABKTX 11\xBB\r\n\x1A\n", 12);
    // The first field is the byte order mark: little-endian files store it as 01 02 03 04,
    // big-endian ones reversed. With the 12-byte identifier these 13 fields make a 64-byte header.
    // A glFormat of 0 puts 0x1908 in the sixth field.
    for (const std::uint32_t field :
         {0x04030201u, file.glType, file.glTypeSize, file.glFormat, file.glInternalFormat,
          file.glFormat ? file.glFormat : 0x1908u, file.width, file.height, file.depth, file.layers,
          file.faces, std::uint32_t(file.levels.size()), std::uint32_t(file.metadata.size())})
        bytes += u32(field);
    bytes += file.metadata;
    for (const std::vector<std::string>& images : file.levels) {
        // The size is that of one image without padding, taken from the first, so every level
        // needs at least one image and its images should match in size.
        bytes += u32(std::uint32_t(images.front().size()));
        for (const std::string& image : images) {
            bytes += image;
            // Pads to four bytes from the start of the file. This matches the alignment of the
            // images because the header is 64 bytes; the metadata must be a multiple of four too,
            // as KtxKeyValue makes it.
            bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
        }
    }
    return bytes;
}

// Describes each channel as a 64-bit sample. The leading total counts itself: four channels give a
// block of 24 + 4 * 16 = 88 bytes and a total of 92.
std::string KtxDescriptor(std::uint8_t colourModel, const std::vector<std::uint8_t>& channels) {
    const std::uint32_t blockBytes = 24 + 16 * std::uint32_t(channels.size());
    Bytes descriptor;
    descriptor.u32(4 + blockBytes).u32(0).u32(2 | blockBytes << 16);
    descriptor.u8(colourModel).u8(1).u8(2).u8(0).u32(0x0303).u32(0).u32(0);
    // The first word packs the bit offset, the bit length less one and the channel code in the top
    // byte. The second channel starts at bit 64 and also stores 63 as its length.
    for (std::size_t i = 0; i < channels.size(); ++i)
        descriptor.u32(std::uint32_t(i * 64) | 63u << 16 | std::uint32_t(channels[i]) << 24)
            .u32(0)
            .u32(0)
            .u32(0xFFFFFFFF);
    return descriptor.str();
}

// Works out every offset first, since the header and level index precede the data they point to,
// then appends the sections in the same order.
std::string Ktx2(const Ktx2File& file) {
    const std::string descriptor =
        file.descriptor.empty() ? KtxDescriptor(1, {}) : file.descriptor;  // RGBSDA
    const std::size_t levelCount = file.levels.size();
    const std::size_t dfdStart = 80 + 24 * levelCount;
    const std::size_t kvdStart = dfdStart + descriptor.size();
    // Global data starts on a multiple of 8. With one level, the 28-byte default descriptor and no
    // metadata, the descriptor is at 104, its end at 132 and this offset at 136, where the level
    // then starts.
    std::size_t sgdStart = (kvdStart + file.metadata.size() + 7) / 8 * 8;
    std::size_t at = sgdStart + file.globalData.size();
    // Levels are stored smallest first.
    std::vector<std::size_t> starts(levelCount);
    for (std::size_t level = levelCount; level-- > 0;) {
        at = (at + 3) / 4 * 4;
        starts[level] = at;
        at += file.levels[level].size();
    }
    Bytes bytes;
    bytes.raw(std::string_view("\xABKTX 20\xBB\r\n\x1A\n", 12));
    bytes.u32(file.vkFormat).u32(1).u32(file.width).u32(file.height).u32(file.depth);
    bytes.u32(file.layers)
        .u32(file.faces)
        .u32(std::uint32_t(levelCount))
        .u32(file.supercompression);
    bytes.u32(std::uint32_t(dfdStart)).u32(std::uint32_t(descriptor.size()));
    bytes.u32(file.metadata.empty() ? 0 : std::uint32_t(kvdStart))
        .u32(std::uint32_t(file.metadata.size()));
    // An absent section is recorded with offset 0. The level offsets were computed from the padded
    // position and stay valid, because the padding is added when the levels are appended.
    if (file.globalData.empty()) sgdStart = 0;
    bytes.u32(std::uint32_t(sgdStart)).u32(0).u32(std::uint32_t(file.globalData.size())).u32(0);
    for (std::size_t level = 0; level < levelCount; ++level) {
        // A level without an entry in inflatedBytes declares its stored size. An entry overrides
        // that, with all 64 bits written, so a file can claim more than it holds.
        const std::uint64_t inflated = level < file.inflatedBytes.size()
                                           ? file.inflatedBytes[level]
                                           : file.levels[level].size();
        bytes.u32(std::uint32_t(starts[level])).u32(0);
        bytes.u32(std::uint32_t(file.levels[level].size())).u32(0);
        bytes.u32(std::uint32_t(inflated)).u32(std::uint32_t(inflated >> 32));
    }
    std::string out = bytes.str() + descriptor + file.metadata;
    out.resize(std::max(out.size(), sgdStart), '\0');
    out += file.globalData;
    // Must run in the same order as the loop that assigned the offsets. In any other order the
    // resize would cut off levels already written.
    for (std::size_t level = levelCount; level-- > 0;) {
        out.resize(starts[level], '\0');
        out += file.levels[level];
    }
    return out;
}

namespace {

// One stored value of `bits` for the colour; grey takes the red channel.
std::string TgaValue(QRgb colour, int bits, bool grey) {
    Bytes value;
    if (grey) {
        value.u8(qRed(colour));
        if (bits == 16) value.u8(qAlpha(colour));
    } else if (bits == 15 || bits == 16) {
        // Only 16-bit values carry alpha, as one bit that is set from 128 up. Each colour keeps
        // its top five bits, so opaque red is 0xFC00.
        const unsigned alphaBit = bits == 16 && qAlpha(colour) >= 128 ? 0x8000 : 0;
        value.u16(alphaBit | unsigned(qRed(colour) >> 3) << 10 |
                  unsigned(qGreen(colour) >> 3) << 5 | unsigned(qBlue(colour) >> 3));
    } else {
        value.u8(qBlue(colour)).u8(qGreen(colour)).u8(qRed(colour));
        if (bits == 32) value.u8(qAlpha(colour));
    }
    return value.str();
}

// Packs whole pixel values, not bytes, in packets of at most 128, and two equal values are enough
// for a run. A A A B C becomes 82 A 01 B C. Rows are not kept apart, so a packet may cross from
// one into the next.
std::string TgaRunLength(const std::vector<std::string>& values) {
    std::string packed;
    const auto repeats = [&](std::size_t i) {
        return i + 1 < values.size() && values[i + 1] == values[i];
    };
    for (std::size_t i = 0; i < values.size();) {
        std::size_t count = 1;
        if (repeats(i)) {
            while (count < 128 && i + count < values.size() && values[i + count] == values[i])
                ++count;
            packed += char(0x80 | (count - 1));
            packed += values[i];
        } else {
            while (count < 128 && i + count < values.size() && !repeats(i + count)) ++count;
            packed += char(count - 1);
            for (std::size_t k = 0; k < count; ++k) packed += values[i + k];
        }
        i += count;
    }
    return packed;
}

}  // namespace

// Collects the pixels as stored values in file order first, so the plain and the run-length form
// differ only in the last step. The low three bits of imageType choose the kind and bit 8 the
// packing: type 9 is a packed colour-mapped picture.
std::string Tga(const TgaLayout& layout, int width, int height, const std::vector<QRgb>& pixels) {
    const int type = layout.imageType & 7;
    const bool mapped = type == 1;
    // The map lists the distinct colours in order of first appearance, so no two entries are equal
    // and each pixel finds exactly one index.
    std::vector<QRgb> map;
    if (mapped)
        for (const QRgb colour : pixels)
            if (std::find(map.begin(), map.end(), colour) == map.end()) map.push_back(colour);

    // The stored order: rows from the bottom unless top-down, each from the
    // left unless right-to-left.
    std::vector<std::string> values;
    for (int row = 0; row < height; ++row) {
        const int y = layout.topDown ? row : height - 1 - row;
        for (int column = 0; column < width; ++column) {
            const int x = layout.rightToLeft ? width - 1 - column : column;
            const QRgb colour = pixels[std::size_t(y * width + x)];
            if (!mapped) {
                values.push_back(TgaValue(colour, layout.depth, type == 3));
                continue;
            }
            // Stored indices count from mapFirst, while the file holds just the entries from there
            // on. With mapFirst 10, the third colour is stored as 12.
            const auto index = unsigned(std::find(map.begin(), map.end(), colour) - map.begin()) +
                               unsigned(layout.mapFirst);
            Bytes value;
            values.push_back(layout.depth == 8 ? value.u8(index).str() : value.u16(index).str());
        }
    }

    Bytes tga;
    const std::string id = "made by the test";
    tga.u8(unsigned(id.size())).u8(mapped ? 1 : 0).u8(unsigned(layout.imageType));
    tga.u16(unsigned(layout.mapFirst))
        .u16(unsigned(map.size()))
        .u8(mapped ? unsigned(layout.mapEntryBits) : 0);
    tga.u16(0).u16(0).u16(unsigned(width)).u16(unsigned(height)).u8(unsigned(layout.depth));
    // The alpha bit count shares this byte with the two direction flags, so it must stay below 16.
    tga.u8(unsigned(layout.alphaBits) | (layout.rightToLeft ? 0x10 : 0) |
           (layout.topDown ? 0x20 : 0));
    tga.raw(id);
    for (const QRgb colour : map) tga.raw(TgaValue(colour, layout.mapEntryBits, false));
    if (layout.imageType & 8)
        tga.raw(TgaRunLength(values));
    else
        for (const std::string& value : values) tga.raw(value);
    if (!layout.footer) return tga.str();

    std::uint32_t extension = 0;
    // The offset is taken before the area is appended, so it points to its start. The area is 2 +
    // 492 + 1 = 495 bytes, matching its size field, with the attributes type last. A negative type
    // leaves the area out and the offset 0.
    if (layout.attributesType >= 0) {
        extension = std::uint32_t(tga.size());
        tga.u16(495).raw(std::string(492, '\0')).u8(unsigned(layout.attributesType));
    }
    // The explicit length keeps the signature's final zero byte, which a string_view made from the
    // literal alone would lose. The footer is 26 bytes and must end the file, where readers look
    // for it.
    return tga.u32(extension).u32(0).raw(std::string_view("TRUEVISION-XFILE.\0", 18)).str();
}

}  // namespace picturetest

#include "platform/picture/codecs/psd_decoder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/codecs/big_endian.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

enum ColourMode : std::uint16_t { kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kDuotone = 8 };

constexpr std::size_t kHeaderBytes = 26;
constexpr std::uint16_t kVersionInfoResource = 0x0421;

struct Document {
    bool large = false;  // PSB: wider length fields
    int channels = 0, width = 0, height = 0, depth = 0;
    ColourMode mode = kRgb;
    std::array<QRgb, 256> palette{};
    bool transparent = false;  // the first extra channel is the merged image's alpha
    std::size_t imageData = 0;
};

int ColourChannels(ColourMode mode) {
    switch (mode) {
        case kGrey:
        case kDuotone:
        case kIndexed:
            return 1;
        case kRgb:
            return 3;
        case kCmyk:
            return 4;
    }
    return 0;
}

// The version-information resource says whether the stored merged image is
// real or a placeholder written with "Maximize Compatibility" off.
void CheckMergedImageIsReal(const BigEndian& in, std::size_t begin, std::size_t end) {
    for (std::size_t at = begin; at + 12 <= end;) {
        if (in.span(at, 4) != "8BIM") ThrowDamaged("an image resource without its signature");
        const std::uint16_t id = in.u16(at + 4);
        const std::size_t nameBytes = (std::size_t(in.u8(at + 6)) + 2) & ~std::size_t{1};
        const std::size_t sizeAt = at + 6 + nameBytes;
        const std::size_t size = in.u32(sizeAt);
        const std::size_t data = sizeAt + 4;
        if (size > end - std::min(end, data)) ThrowDamaged("an image resource past its section");
        if (id == kVersionInfoResource && size >= 5 && in.u8(data + 4) == 0)
            throw DecodeError("saved without a merged image (\"Maximize Compatibility\" was off)");
        at = data + ((size + 1) & ~std::size_t{1});
    }
}

// A section of the file: its length field, then that many bytes.
std::size_t SkipSection(const BigEndian& in, std::size_t at, bool wide,
                        std::size_t* bodyStart = nullptr) {
    const std::uint64_t length = wide ? in.u64(at) : in.u32(at);
    const std::size_t body = at + (wide ? 8 : 4);
    if (length > in.size() - std::min(in.size(), body))
        ThrowDamaged("a section longer than the file");
    if (bodyStart) *bodyStart = body;
    return body + std::size_t(length);
}

Document ReadDocument(const BigEndian& in) {
    Document doc;
    const std::uint16_t version = in.u16(4);
    doc.large = version == 2;
    doc.channels = in.u16(12);
    const std::uint32_t height = in.u32(14), width = in.u32(18);
    doc.depth = in.u16(22);
    doc.mode = ColourMode(in.u16(24));
    if (doc.channels < 1 || doc.channels > 56) ThrowDamaged("a channel count out of range");
    if (width == 0 || height == 0) ThrowDamaged("a document of no pixels");
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    doc.width = int(width);
    doc.height = int(height);
    if (doc.depth != 8 && doc.depth != 16)
        throw DecodeError("a Photoshop depth Mosaivo does not read (" + std::to_string(doc.depth) +
                          " bits per channel)");
    if (ColourChannels(doc.mode) == 0)
        throw DecodeError("a Photoshop colour mode Mosaivo does not read (mode " +
                          std::to_string(int(doc.mode)) + ")");
    if (doc.channels < ColourChannels(doc.mode))
        ThrowDamaged("fewer channels than its colour mode has");

    std::size_t colourData = 0;
    const std::size_t resources = SkipSection(in, kHeaderBytes, false, &colourData);
    if (doc.mode == kIndexed) {
        if (resources - colourData < 768) ThrowDamaged("an indexed document without its palette");
        for (std::size_t i = 0; i < 256; ++i)
            doc.palette[i] = qRgb(in.u8(colourData + i), in.u8(colourData + 256 + i),
                                  in.u8(colourData + 512 + i));
    }
    std::size_t resourceData = 0;
    const std::size_t layers = SkipSection(in, resources, false, &resourceData);
    CheckMergedImageIsReal(in, resourceData, layers);
    std::size_t layerData = 0;
    doc.imageData = SkipSection(in, layers, doc.large, &layerData);
    // A negative layer count marks the first extra channel as the merged transparency.
    if (doc.imageData - layerData >= (doc.large ? 10u : 6u)) {
        const std::size_t countAt = layerData + (doc.large ? 8 : 4);
        doc.transparent = static_cast<std::int16_t>(in.u16(countAt)) < 0 &&
                          doc.channels > ColourChannels(doc.mode) && doc.mode != kIndexed;
    }
    if (doc.imageData + 2 > in.size()) throw DecodeError("holds no merged image");
    return doc;
}

// Where each stored row of each channel starts: the rows lie one after the
// other, so row i is the bytes from starts[i] to starts[i + 1].
struct Rows {
    std::vector<std::size_t> starts;
    bool packed = false;

    std::string_view row(const BigEndian& in, std::size_t i) const {
        return in.span(starts[i], starts[i + 1] - starts[i]);
    }
};

// Every size is checked against the file before the table is made, so a
// header claiming a huge document costs nothing.
Rows LocateRows(const BigEndian& in, const Document& doc, int channels, std::size_t rowBytes) {
    const std::uint16_t compression = in.u16(doc.imageData);
    const std::size_t data = doc.imageData + 2;
    const std::size_t available = in.size() - data;
    const std::size_t count = std::size_t(channels) * std::size_t(doc.height);
    Rows rows;
    if (compression == 0) {
        if (rowBytes * count > available) ThrowDamaged("cut short");
        rows.starts.resize(count + 1);
        for (std::size_t i = 0; i <= count; ++i) rows.starts[i] = data + i * rowBytes;
        return rows;
    }
    if (compression != 1)
        throw DecodeError("a Photoshop compression Mosaivo does not read (method " +
                          std::to_string(compression) + ")");
    rows.packed = true;
    // The table of row lengths covers every stored channel, even those not shown.
    const std::size_t countBytes = doc.large ? 4 : 2;
    const std::size_t storedRows = std::size_t(doc.channels) * std::size_t(doc.height);
    if (storedRows > available / countBytes) ThrowDamaged("cut short");
    rows.starts.resize(count + 1);
    rows.starts[0] = data + storedRows * countBytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = doc.large ? in.u32(data + 4 * i) : in.u16(data + 2 * i);
        if (length > in.size() - rows.starts[i]) ThrowDamaged("cut short");
        rows.starts[i + 1] = rows.starts[i] + length;
    }
    return rows;
}

// PackBits: a count byte n, then n + 1 literal bytes (n < 128) or one byte
// repeated 257 - n times (n > 128); 128 is no code.
void Unpack(std::string_view packed, std::vector<std::uint8_t>& row) {
    std::size_t out = 0, at = 0;
    while (out < row.size()) {
        if (at >= packed.size()) ThrowDamaged("a run-length row shorter than the document");
        const int code = static_cast<std::uint8_t>(packed[at++]);
        if (code == 128) continue;
        const bool run = code > 128;
        const std::size_t length = std::size_t(run ? 257 - code : code + 1);
        if (length > row.size() - out || (!run && length > packed.size() - at) ||
            (run && at >= packed.size()))
            ThrowDamaged("a run past the end of its row");
        for (std::size_t i = 0; i < length; ++i)
            row[out++] = static_cast<std::uint8_t>(run ? packed[at] : packed[at + i]);
        at += run ? 1 : length;
    }
}

QRgb ToPixel(const Document& doc, const std::array<int, 5>& v) {
    switch (doc.mode) {
        case kGrey:
        case kDuotone:
            return qRgba(v[0], v[0], v[0], v[1]);
        case kIndexed:
            return doc.palette[std::size_t(v[0])];
        case kRgb:
            return qRgba(v[0], v[1], v[2], v[3]);
        case kCmyk:  // stored inverted: 255 is no ink
            return qRgba(v[0] * v[3] / 255, v[1] * v[3] / 255, v[2] * v[3] / 255, v[4]);
    }
    return 0;
}

}  // namespace

bool IsPsd(std::string_view bytes) {
    return bytes.size() >= 6 && bytes.starts_with("8BPS") && bytes[4] == 0 &&
           (bytes[5] == 1 || bytes[5] == 2);
}

QSize PsdPictureSize(std::string_view bytes) {
    const BigEndian in(bytes);
    const std::uint32_t height = in.u32(14), width = in.u32(18);
    if (!FitsLimit(width, height)) throw DecodeError(TooLargeReason(width, height));
    return QSize(int(width), int(height));
}

std::string PsdTexelsName(std::string_view bytes) {
    const Document doc = ReadDocument(BigEndian(bytes));
    std::string letters;
    switch (doc.mode) {
        case kGrey:
        case kDuotone:
            letters = "L";
            break;
        case kIndexed:
            letters = "indexed";
            break;
        case kRgb:
            letters = "RGB";
            break;
        case kCmyk:
            letters = "CMYK";
            break;
    }
    if (doc.transparent) letters += "A";
    return letters + " " + std::to_string(doc.depth) + "-bit";
}

QImage DecodePsd(std::string_view bytes) {
    const BigEndian in(bytes);
    const Document doc = ReadDocument(in);
    const int colours = ColourChannels(doc.mode);
    const int channels = colours + (doc.transparent ? 1 : 0);
    const std::size_t bytesPerSample = std::size_t(doc.depth) / 8;
    const std::size_t rowBytes = std::size_t(doc.width) * bytesPerSample;
    const Rows rows = LocateRows(in, doc, channels, rowBytes);

    QImage image = NewLargeImage(doc.width, doc.height,
                                 doc.transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) throw DecodeError("too large for the memory available");
    std::vector<std::vector<std::uint8_t>> planes(static_cast<std::size_t>(channels));
    for (auto& plane : planes) plane.resize(rowBytes);
    for (int y = 0; y < doc.height; ++y) {
        for (int c = 0; c < channels; ++c) {
            const std::size_t i = std::size_t(c) * std::size_t(doc.height) + std::size_t(y);
            const std::string_view stored = rows.row(in, i);
            auto& plane = planes[std::size_t(c)];
            if (rows.packed)
                Unpack(stored, plane);
            else
                plane.assign(stored.begin(), stored.end());
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < doc.width; ++x) {
            std::array<int, 5> values{255, 255, 255, 255, 255};
            for (int c = 0; c < channels; ++c) {
                const std::uint8_t* sample =
                    planes[std::size_t(c)].data() + std::size_t(x) * bytesPerSample;
                values[std::size_t(c)] = bytesPerSample == 1
                                             ? sample[0]
                                             : ((sample[0] << 8 | sample[1]) * 255 + 32767) / 65535;
            }
            out[x] = ToPixel(doc, values);
        }
    }
    return image;
}

}  // namespace platform::picture

#include "platform/picture/codecs/tga_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/codecs/little_endian.h"
#include "platform/picture/shared/decode_error.h"
#include "platform/picture/shared/large_image.h"
#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {
namespace {

constexpr std::size_t kHeaderBytes = 18;
// The TGA 2.0 footer: the offsets of the extension area and of the developer
// directory, then the signature.
constexpr std::size_t kFooterBytes = 26;
constexpr std::string_view kSignature("TRUEVISION-XFILE.\0", 18);
constexpr std::size_t kExtensionBytes = 495;
constexpr std::size_t kAttributesTypeAt = 494;  // within the extension area

// Image types; the run-length forms add kRunLength.
constexpr int kColourMapped = 1, kTrueColour = 2, kGrey = 3, kRunLength = 8;

// The image descriptor: how many attribute (alpha) bits a pixel has, and
// where the stored rows start.
constexpr unsigned kAttributeBits = 0x0F, kRightToLeft = 0x10, kTopDown = 0x20,
                   kInterleaving = 0xC0;

// The extension area's attributes types that say the alpha is real; the
// others (none, undefined to be ignored or kept) make the picture opaque.
constexpr int kAlpha = 3, kPremultipliedAlpha = 4;

// A run-length packet holds up to this many pixels.
constexpr std::uint64_t kLongestPacket = 128;

struct Header {
    std::size_t idLength;
    int mapType;
    int imageType;  // without kRunLength
    bool runLength;
    int mapFirst, mapLength, mapEntryBits;
    int width, height, depth;
    unsigned descriptor;
};

Header ReadHeader(const LittleEndian& in) {
    const int type = in.u8(2);
    return Header{in.u8(0),   in.u8(1),  type & ~kRunLength, (type & kRunLength) != 0,
                  in.u16(3),  in.u16(5), in.u8(7),           in.u16(12),
                  in.u16(14), in.u8(16), in.u8(17)};
}

// Bytes of a colour map entry of `bits`; 0 for a size TGA does not have.
std::size_t EntryBytes(int bits) {
    switch (bits) {
        case 15:
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

bool Plausible(const Header& h) {
    const bool knownType =
        h.imageType == kColourMapped || h.imageType == kTrueColour || h.imageType == kGrey;
    if (!knownType || h.mapType > 1) return false;
    if (h.imageType == kColourMapped && h.mapType != 1) return false;
    return h.mapType == 0 || h.mapLength == 0 || EntryBytes(h.mapEntryBits) != 0;
}

// How a stored value of true colour or grey, or a colour map entry, is laid
// out, and whether its attribute bits are its alpha.
struct Texel {
    enum class Layout { Rgb555, Bgr24, Bgra32, Grey8, GreyAlpha16 };
    Layout layout;
    bool alpha = false;
    bool premultiplied = false;

    // Whether the layout has room for alpha at all.
    bool canHoldAlpha(int bits) const {
        return (layout == Layout::Rgb555 && bits == 16) || layout == Layout::Bgra32 ||
               layout == Layout::GreyAlpha16;
    }

    QRgb operator()(const std::uint8_t* p) const {
        int r = 0, g = 0, b = 0, a = 255;
        switch (layout) {
            case Layout::Rgb555: {
                const unsigned v = p[0] | unsigned{p[1]} << 8;
                const auto widen = [](unsigned five) { return int(five << 3 | five >> 2); };
                r = widen(v >> 10 & 31);
                g = widen(v >> 5 & 31);
                b = widen(v & 31);
                if (alpha) a = v & 0x8000 ? 255 : 0;
                break;
            }
            case Layout::Bgr24:
            case Layout::Bgra32:
                b = p[0];
                g = p[1];
                r = p[2];
                if (alpha) a = p[3];
                break;
            case Layout::Grey8:
            case Layout::GreyAlpha16:
                r = g = b = p[0];
                if (alpha) a = p[1];
                break;
        }
        if (a == 255) return qRgb(r, g, b);
        if (premultiplied)
            return qUnpremultiply(qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a));
        return qRgba(r, g, b, a);
    }
};

// The layout of a value of `bits`: grey or colour; none for a depth TGA has
// not got.
std::optional<Texel::Layout> LayoutOf(int bits, bool grey) {
    if (grey) {
        if (bits == 8) return Texel::Layout::Grey8;
        if (bits == 16) return Texel::Layout::GreyAlpha16;
        return std::nullopt;
    }
    switch (bits) {
        case 15:
        case 16:
            return Texel::Layout::Rgb555;
        case 24:
            return Texel::Layout::Bgr24;
        case 32:
            return Texel::Layout::Bgra32;
        default:
            return std::nullopt;
    }
}

// The extension area's attributes type, in a TGA 2.0 file that has one.
std::optional<int> AttributesType(std::string_view bytes) {
    if (!HasTgaFooter(bytes)) return std::nullopt;
    const LittleEndian in(bytes);
    const std::size_t footer = bytes.size() - kFooterBytes;
    const std::size_t at = in.u32(footer);
    if (at < kHeaderBytes || at > footer || footer - at < kExtensionBytes ||
        in.u16(at) < kExtensionBytes)
        return std::nullopt;  // metadata that does not fit is no reason to refuse the pixels
    return in.u8(at + kAttributesTypeAt);
}

// The colour of each stored value: the value itself, or its colour map entry.
class Colours {
  public:
    Colours(Texel texel, std::size_t valueBytes) : texel_(texel), valueBytes_(valueBytes) {}
    Colours(Texel entries, std::vector<QRgb> map, int first, std::size_t indexBytes)
        : texel_(entries),
          map_(std::move(map)),
          first_(first),
          mapped_(true),
          valueBytes_(indexBytes) {}

    std::size_t valueBytes() const { return valueBytes_; }
    bool alpha() const { return texel_.alpha; }

    QRgb operator()(const std::uint8_t* p) const {
        if (!mapped_) return texel_(p);
        const int index = valueBytes_ == 1 ? p[0] : p[0] | p[1] << 8;
        const std::size_t entry = std::size_t(index - first_);
        if (index < first_ || entry >= map_.size())
            ThrowDamaged("a colour index past the colour map");
        return map_[entry];
    }

  private:
    Texel texel_;
    std::vector<QRgb> map_;
    int first_ = 0;
    bool mapped_ = false;
    std::size_t valueBytes_;
};

// The stored pixels in their order, from plain data or run-length packets.
// Packets may run on from one row into the next, as many writers make them,
// but never past the picture's last pixel.
class PixelReader {
  public:
    PixelReader(std::string_view data, const Colours& colours, bool runLength, std::uint64_t pixels)
        : data_(data), colours_(colours), runLength_(runLength), unclaimed_(pixels) {}

    void readRow(QRgb* out, int width) {
        const std::size_t step = colours_.valueBytes();
        if (!runLength_) {
            const std::uint8_t* values = take(std::size_t(width) * step);
            for (int x = 0; x < width; ++x) out[x] = colours_(values + std::size_t(x) * step);
            return;
        }
        for (int x = 0; x < width;) {
            if (packetLeft_ == 0) startPacket();
            const int count = int(std::min<std::uint64_t>(packetLeft_, std::uint64_t(width - x)));
            if (run_) {
                std::fill(out + x, out + x + count, runColour_);
            } else {
                const std::uint8_t* values = take(std::size_t(count) * step);
                for (int i = 0; i < count; ++i)
                    out[x + i] = colours_(values + std::size_t(i) * step);
            }
            x += count;
            packetLeft_ -= std::uint64_t(count);
        }
    }

  private:
    void startPacket() {
        const std::uint8_t head = *take(1);
        packetLeft_ = (head & 0x7Fu) + 1u;
        if (packetLeft_ > unclaimed_)
            ThrowDamaged("a run-length packet past the end of the picture");
        unclaimed_ -= packetLeft_;
        run_ = (head & 0x80) != 0;
        if (run_) runColour_ = colours_(take(colours_.valueBytes()));
    }

    const std::uint8_t* take(std::size_t count) {
        if (count > data_.size() - at_) ThrowDamaged("cut short");
        const auto* at = reinterpret_cast<const std::uint8_t*>(data_.data() + at_);
        at_ += count;
        return at;
    }

    std::string_view data_;
    std::size_t at_ = 0;
    const Colours& colours_;
    bool runLength_;
    std::uint64_t unclaimed_;  // pixels no packet has claimed yet
    std::uint64_t packetLeft_ = 0;
    bool run_ = false;
    QRgb runColour_ = 0;
};

std::string Unsupported(const std::string& what) {
    return "a TGA " + what + " Mosaivo does not read";
}

// Where the attribute bits are alpha: the descriptor counts them, and a TGA
// 2.0 extension area, where there is one, says what they hold.
Texel TexelOf(Texel::Layout layout, int bits, const Header& h, std::string_view bytes) {
    Texel texel{layout};
    const std::optional<int> type = AttributesType(bytes);
    texel.alpha = texel.canHoldAlpha(bits) && (h.descriptor & kAttributeBits) != 0 &&
                  (!type || *type == kAlpha || *type == kPremultipliedAlpha);
    texel.premultiplied = texel.alpha && type == kPremultipliedAlpha;
    return texel;
}

// The colours of the stored values, after the map has been found whole in
// the file at `mapAt`.
Colours ReadColours(std::string_view bytes, const Header& h, std::size_t mapAt) {
    if (h.imageType != kColourMapped) {
        const std::optional<Texel::Layout> layout = LayoutOf(h.depth, h.imageType == kGrey);
        if (!layout)
            throw DecodeError(
                Unsupported("depth (" + std::to_string(h.depth) + " bits per pixel)"));
        return Colours(TexelOf(*layout, h.depth, h, bytes), (std::size_t(h.depth) + 7) / 8);
    }
    if (h.depth != 8 && h.depth != 16)
        throw DecodeError(Unsupported("colour index of " + std::to_string(h.depth) + " bits"));
    const std::optional<Texel::Layout> layout = LayoutOf(h.mapEntryBits, false);
    if (!layout)
        throw DecodeError(
            Unsupported("colour map of " + std::to_string(h.mapEntryBits) + "-bit entries"));
    const Texel entries = TexelOf(*layout, h.mapEntryBits, h, bytes);
    const std::size_t entryBytes = EntryBytes(h.mapEntryBits);
    const auto* stored = reinterpret_cast<const std::uint8_t*>(bytes.data() + mapAt);
    std::vector<QRgb> map(std::size_t(h.mapLength));
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = entries(stored + i * entryBytes);
    return Colours(entries, std::move(map), h.mapFirst, std::size_t(h.depth) / 8);
}

}  // namespace

bool LooksLikeTga(std::string_view bytes) {
    return bytes.size() >= kHeaderBytes && Plausible(ReadHeader(LittleEndian(bytes)));
}

bool HasTgaFooter(std::string_view bytes) {
    return bytes.size() >= kHeaderBytes + kFooterBytes && bytes.ends_with(kSignature);
}

QSize TgaPictureSize(std::string_view bytes) {
    const Header h = ReadHeader(LittleEndian(bytes));
    return QSize(h.width, h.height);
}

std::string TgaStorageName(std::string_view bytes) {
    const Header h = ReadHeader(LittleEndian(bytes));
    std::string name = "TGA";
    if (h.runLength) name += " RLE";
    if (h.imageType == kColourMapped) name += " colour-mapped";
    if (h.imageType == kGrey) name += " grey";
    return name;
}

QImage DecodeTga(std::string_view bytes) {
    const LittleEndian in(bytes);
    const Header h = ReadHeader(in);
    if (!Plausible(h)) ThrowDamaged("no TGA header");
    if (h.width == 0 || h.height == 0) ThrowDamaged("a picture of no pixels");
    if (!FitsLimit(h.width, h.height)) throw DecodeError(TooLargeReason(h.width, h.height));
    if (h.descriptor & kInterleaving) throw DecodeError(Unsupported("row interleaving"));

    // The picture's ID, then the colour map (which true-colour pictures may
    // have too), then the pixels.
    const std::size_t mapAt = kHeaderBytes + h.idLength;
    const std::size_t dataAt =
        mapAt + (h.mapType == 1 ? std::size_t(h.mapLength) * EntryBytes(h.mapEntryBits) : 0);
    if (dataAt > bytes.size()) ThrowDamaged("cut short");
    const Colours colours = ReadColours(bytes, h, mapAt);
    const std::string_view data = bytes.substr(dataAt);

    // Checked before the picture's memory is had: plain pixels all take room,
    // and packets at least one value for every 128 pixels.
    const std::uint64_t pixels = std::uint64_t(h.width) * std::uint64_t(h.height);
    const std::uint64_t leastBytes =
        h.runLength ? (pixels + kLongestPacket - 1) / kLongestPacket * (1 + colours.valueBytes())
                    : pixels * colours.valueBytes();
    if (leastBytes > data.size()) ThrowDamaged("cut short");

    QImage image = NewLargeImage(h.width, h.height,
                                 colours.alpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) throw DecodeError(kOutOfMemoryReason);
    PixelReader reader(data, colours, h.runLength, pixels);
    for (int stored = 0; stored < h.height; ++stored) {
        const int y = h.descriptor & kTopDown ? stored : h.height - 1 - stored;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        reader.readRow(row, h.width);
        if (h.descriptor & kRightToLeft) std::reverse(row, row + h.width);
    }
    return image;
}

}  // namespace platform::picture

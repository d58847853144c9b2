#pragma once

#include <QRgb>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small files of the texture artists' formats, built byte by byte (OpenEXR
// with its own library), for the loader's tests.
namespace picturetest {

// ---- DDS ----
constexpr std::uint32_t kDdsFourCc = 0x4, kDdsRgb = 0x40, kDdsAlphaPixels = 0x1,
                        kDdsLuminance = 0x20000;
constexpr std::uint32_t kDdsCubeMap = 0xFE00;  // cube map with all six faces

struct DdsPixelFormat {
    std::uint32_t flags;
    std::string_view fourCc;  // four characters, or empty
    std::uint32_t bitCount = 0, red = 0, green = 0, blue = 0, alpha = 0;
};

// The header for a width × height texture, then `data` as it is.
std::string Dds(std::uint32_t width, std::uint32_t height, const DdsPixelFormat& format,
                const std::string& data, std::uint32_t mipCount = 1, std::uint32_t caps2 = 0);
// The same with the DX10 extension naming a DXGI format.
std::string DdsDx10(std::uint32_t width, std::uint32_t height, std::uint32_t dxgiFormat,
                    std::uint32_t arraySize, const std::string& data);
inline DdsPixelFormat FourCc(std::string_view name) { return {kDdsFourCc, name}; }

// A BC1 block of one colour (RGB565).
std::string SolidBc1Block(std::uint16_t colour);

// Packs fields into a 128-bit block, lowest bit first.
class BlockWriter {
  public:
    BlockWriter& put(std::uint64_t value, int bits);
    std::string str() const;

  private:
    std::array<std::uint8_t, 16> bytes_{};
    int at_ = 0;
};

// A BC6H block of mode 3 (one subset, plain 10-bit endpoints, grey): texel 0
// is endpoint e0, the others e1.
std::string Bc6hMode3Block(int e0, int e1);
// Blocks of every BC6H mode and two reserved ones, four of each, their other
// bits from a fixed random sequence: a 32 × 32 texture.
std::string EveryBc6hMode();

// ---- Radiance ----
using Rgbe = std::array<std::uint8_t, 4>;
// A Radiance file with the given resolution line and scanline bytes.
std::string Radiance(std::string_view resolution, const std::string& scanlines);
std::string FlatScanline(const std::vector<Rgbe>& pixels);
// The adaptive run-length form: runs of repeated components, literals otherwise.
std::string RunLengthScanline(const std::vector<Rgbe>& pixels);

// ---- OpenEXR ----
struct ExrLayout {
    bool halfFloats;
    bool tiled;
};
// A 1 × 1 black picture of these channels ("R", "Y", ...), each of
// one type.
enum class ExrType { kUint, kHalf, kFloat };
std::string BlackExr(const std::vector<std::string>& channels, ExrType type);
// An RGB file, uncompressed, whose pixel x, y is rgb[y * width + x].
std::string Exr(int width, int height, ExrLayout layout,
                const std::vector<std::array<float, 3>>& rgb);
// A half-float RGB picture of one colour, run-length: 16384 × 16384 pixels
// take a few MB.
std::string SolidExr(int width, int height, std::array<float, 3> rgb);
// A 1 × 1 grey RGBA picture of straight `grey` and `alpha`, stored as
// OpenEXR keeps colour: premultiplied.
std::string TranslucentExr(float grey, float alpha);
// The header of a width × height picture, without its pixels.
std::string ExrClaiming(int width, int height);
// A deep scanline picture: one depth sample for each pixel.
std::string DeepExr(int width, int height);

// ---- Photoshop ----
struct PsdDocument {
    int width = 0, height = 0;
    int depth = 8;                                     // 8 or 16
    int mode = 3;                                      // 1 grey, 2 indexed, 3 RGB, 4 CMYK
    std::vector<std::vector<std::uint16_t>> channels;  // planes, row by row
    bool runLength = false;
    bool large = false;               // PSB
    std::string colourData;           // the palette of indexed documents
    bool mergedImageIsReal = true;    // the version-information resource says so
    bool withImageData = true;        // the merged-image section is there
    bool mergedTransparency = false;  // a negative layer count
};
std::string Psd(const PsdDocument& document);
// An 8-bit RGB document of one colour, run-length: 16384 × 16384 pixels take
// about 12 MB.
std::string SolidRgbPsd(int width, int height, QRgb colour);

// ---- KTX ----
// One key/value pair of KTX metadata, padded to 4 bytes.
std::string KtxKeyValue(std::string_view key, std::string_view value, bool bigEndian = false);

struct Ktx1File {
    std::uint32_t glType = 0x1401, glTypeSize = 1, glFormat = 0x1908, glInternalFormat = 0x8058;
    std::uint32_t width = 1, height = 1, depth = 0, layers = 0, faces = 1;
    // Each level's image data, level 0 first; for a cube map that is no
    // array, each level's faces one by one.
    std::vector<std::vector<std::string>> levels;
    std::string metadata;
    bool bigEndian = false;
};
std::string Ktx1(const Ktx1File& file);

struct Ktx2File {
    std::uint32_t vkFormat = 37;  // R8G8B8A8_UNORM
    std::uint32_t width = 1, height = 1, depth = 0, layers = 0, faces = 1;
    std::uint32_t supercompression = 0;
    // Each level as stored, level 0 first, and the bytes it inflates to
    // (its own size when left out).
    std::vector<std::string> levels;
    std::vector<std::uint64_t> inflatedBytes;
    std::string descriptor;  // a data format descriptor; a minimal one when empty
    std::string metadata;
    std::string globalData;
};
std::string Ktx2(const Ktx2File& file);
// A data format descriptor of one block: the colour model and each sample's channel id.
std::string KtxDescriptor(std::uint8_t colourModel, const std::vector<std::uint8_t>& channels);

// ---- TGA ----
struct TgaLayout {
    int imageType;         // 1, 2, 3 (colour-mapped, true colour, grey); +8 run-length
    int depth;             // bits of a stored value: colour index, pixel or grey
    int mapEntryBits = 0;  // colour-mapped: 15, 16, 24 or 32
    int mapFirst = 0;      // the index of the first map entry
    int alphaBits = 0;     // the descriptor's attribute bits
    bool rightToLeft = false;
    bool topDown = false;
    bool footer = false;      // the TGA 2.0 footer
    int attributesType = -1;  // the extension area's, when there is one (needs the footer)
};
// `pixels` (straight ARGB, rows from the top) stored in that layout: 15- and
// 16-bit values keep the top 5 bits of each channel and alpha as one bit,
// grey values the red channel. The colour map holds each colour once, in the
// order the pixels first use them. Run-length data packs runs of two or
// more, and literals between them, across rows.
std::string Tga(const TgaLayout& layout, int width, int height, const std::vector<QRgb>& pixels);

}  // namespace picturetest

#include "platform/picture/codecs/bptc_blocks.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "platform/picture/codecs/bptc_tables.h"
#include "platform/picture/codecs/half_float.h"

namespace platform::picture {
namespace {

// The bits of a 128-bit block, read from the lowest up.
class BlockBits {
  public:
    explicit BlockBits(const std::uint8_t* block) : block_(block) {}
    unsigned read(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++at_)
            value |= unsigned(block_[at_ / 8] >> (at_ % 8) & 1) << i;
        return value;
    }
    void skip(int count) { at_ += count; }

  private:
    const std::uint8_t* block_;
    int at_ = 0;
};

const std::array<int, 4> kWeights2 = {0, 21, 43, 64};
const std::array<int, 8> kWeights3 = {0, 9, 18, 27, 37, 46, 55, 64};
const std::array<int, 16> kWeights4 = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

int Interpolate(int e0, int e1, int index, int indexBits) {
    const int w = indexBits == 2   ? kWeights2[std::size_t(index)]
                  : indexBits == 3 ? kWeights3[std::size_t(index)]
                                   : kWeights4[std::size_t(index)];
    return ((64 - w) * e0 + w * e1 + 32) >> 6;
}

// Which subset texel `texel` belongs to, and whether it is its subset's anchor.
int SubsetOf(int subsets, unsigned partition, int texel) {
    if (subsets == 1) return 0;
    const char* row =
        subsets == 2 ? kTwoSubsetPartitions[partition] : kThreeSubsetPartitions[partition];
    return row[texel] - '0';
}

bool IsAnchor(int subsets, unsigned partition, int texel) {
    if (texel == 0) return true;
    if (subsets == 2) return texel == kTwoSubsetAnchors[partition];
    if (subsets == 3)
        return texel == kThreeSubsetSecondAnchors[partition] ||
               texel == kThreeSubsetThirdAnchors[partition];
    return false;
}

std::array<int, 16> ReadIndices(BlockBits& bits, int indexBits, int subsets, unsigned partition) {
    std::array<int, 16> indices{};
    for (int texel = 0; texel < 16; ++texel)
        indices[std::size_t(texel)] =
            int(bits.read(IsAnchor(subsets, partition, texel) ? indexBits - 1 : indexBits));
    return indices;
}

// ---- BC7 ----

struct Bc7Mode {
    int subsets, partitionBits, rotationBits, selectorBits, colourBits, alphaBits;
    int endpointPBits, sharedPBits, indexBits, secondIndexBits;
};

constexpr std::array<Bc7Mode, 8> kBc7Modes = {{
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0},
    {2, 6, 0, 0, 6, 0, 0, 1, 3, 0},
    {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0},
    {1, 0, 2, 1, 5, 6, 0, 0, 2, 3},
    {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0},
    {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
}};

int ExpandTo8(int value, int bits) {
    value <<= 8 - bits;
    return value | value >> bits;
}

}  // namespace

Texels DecodeBc7Block(const std::uint8_t* block) {
    Texels texels{};
    if (block[0] == 0) return texels;  // no mode bit: reserved, transparent black
    const int modeNumber = std::countr_zero(block[0]);
    const Bc7Mode& mode = kBc7Modes[std::size_t(modeNumber)];
    BlockBits bits(block);
    bits.skip(modeNumber + 1);
    const unsigned partition = bits.read(mode.partitionBits);
    const unsigned rotation = bits.read(mode.rotationBits);
    const unsigned selector = bits.read(mode.selectorBits);

    const int endpoints = 2 * mode.subsets;
    std::array<std::array<int, 4>, 6> colour{};  // [endpoint][r, g, b, a]
    for (int channel = 0; channel < 3; ++channel)
        for (int e = 0; e < endpoints; ++e)
            colour[std::size_t(e)][std::size_t(channel)] = int(bits.read(mode.colourBits));
    for (int e = 0; e < endpoints; ++e)
        colour[std::size_t(e)][3] = mode.alphaBits ? int(bits.read(mode.alphaBits)) : 255;

    int colourBits = mode.colourBits, alphaBits = mode.alphaBits;
    if (mode.endpointPBits || mode.sharedPBits) {
        std::array<unsigned, 6> pBits{};
        if (mode.endpointPBits)
            for (int e = 0; e < endpoints; ++e) pBits[std::size_t(e)] = bits.read(1);
        else
            for (int s = 0; s < mode.subsets; ++s)
                pBits[std::size_t(2 * s)] = pBits[std::size_t(2 * s + 1)] = bits.read(1);
        for (int e = 0; e < endpoints; ++e)
            for (int c = 0; c < (mode.alphaBits ? 4 : 3); ++c) {
                int& value = colour[std::size_t(e)][std::size_t(c)];
                value = value << 1 | int(pBits[std::size_t(e)]);
            }
        ++colourBits;
        if (alphaBits) ++alphaBits;
    }
    for (int e = 0; e < endpoints; ++e) {
        for (int c = 0; c < 3; ++c) {
            int& value = colour[std::size_t(e)][std::size_t(c)];
            value = ExpandTo8(value, colourBits);
        }
        if (alphaBits) colour[std::size_t(e)][3] = ExpandTo8(colour[std::size_t(e)][3], alphaBits);
    }

    const std::array<int, 16> primary = ReadIndices(bits, mode.indexBits, mode.subsets, partition);
    const std::array<int, 16> secondary =
        mode.secondIndexBits ? ReadIndices(bits, mode.secondIndexBits, 1, 0) : primary;
    const bool swapIndices = selector == 1;
    const int colourIndexBits = swapIndices ? mode.secondIndexBits : mode.indexBits;
    const int alphaIndexBits =
        mode.secondIndexBits && !swapIndices ? mode.secondIndexBits : mode.indexBits;

    for (int texel = 0; texel < 16; ++texel) {
        const auto& e0 = colour[std::size_t(2 * SubsetOf(mode.subsets, partition, texel))];
        const auto& e1 = colour[std::size_t(2 * SubsetOf(mode.subsets, partition, texel) + 1)];
        const int colourIndex = (swapIndices ? secondary : primary)[std::size_t(texel)];
        const int alphaIndex =
            (mode.secondIndexBits && !swapIndices ? secondary : primary)[std::size_t(texel)];
        std::array<int, 4> rgba{};
        for (std::size_t c = 0; c < 3; ++c)
            rgba[c] = Interpolate(e0[c], e1[c], colourIndex, colourIndexBits);
        rgba[3] = Interpolate(e0[3], e1[3], alphaIndex, alphaIndexBits);
        if (rotation != 0) std::swap(rgba[3], rgba[rotation - 1]);
        texels[std::size_t(texel)] = qRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    return texels;
}

namespace {

// ---- BC6H ----

// Where a mode keeps its endpoint bits, in the notation of the format
// description: v[a:b] takes the next a-b+1 bits into bits b..a of v, lowest
// first; with a < b the bits come highest first. The fields are m (mode),
// r0..r3, g0..g3, b0..b3.
struct Bc6hMode {
    int number;
    bool transformed;
    int partitionBits;
    int endpointBits;
    std::array<int, 3> deltaBits;
    std::string_view layout;
};

constexpr std::array<Bc6hMode, 14> kBc6hModes = {{
    {0,
     true,
     5,
     10,
     {5, 5, 5},
     "m[1:0],g2[4],b2[4],b3[4],r0[9:0],g0[9:0],b0[9:0],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],"
     "g3[3:0],b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {1,
     true,
     5,
     7,
     {6, 6, 6},
     "m[1:0],g2[5],g3[4],g3[5],r0[6:0],b3[0],b3[1],b2[4],g0[6:0],b2[5],b3[2],g2[4],b0[6:0],"
     "b3[3],b3[5],b3[4],r1[5:0],g2[3:0],g1[5:0],g3[3:0],b1[5:0],b2[3:0],r2[5:0],r3[5:0]"},
    {2,
     true,
     5,
     11,
     {5, 4, 4},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[4:0],r0[10],g2[3:0],g1[3:0],g0[10],b3[0],g3[3:0],"
     "b1[3:0],b0[10],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {6,
     true,
     5,
     11,
     {4, 5, 4},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10],g3[4],g2[3:0],g1[4:0],g0[10],g3[3:0],"
     "b1[3:0],b0[10],b3[1],b2[3:0],r2[3:0],b3[0],b3[2],r3[3:0],g2[4],b3[3]"},
    {10,
     true,
     5,
     11,
     {4, 4, 5},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10],b2[4],g2[3:0],g1[3:0],g0[10],b3[0],"
     "g3[3:0],b1[4:0],b0[10],b2[3:0],r2[3:0],b3[1],b3[2],r3[3:0],b3[4],b3[3]"},
    {14,
     true,
     5,
     9,
     {5, 5, 5},
     "m[4:0],r0[8:0],b2[4],g0[8:0],g2[4],b0[8:0],b3[4],r1[4:0],g3[4],g2[3:0],g1[4:0],b3[0],"
     "g3[3:0],b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {18,
     true,
     5,
     8,
     {6, 5, 5},
     "m[4:0],r0[7:0],g3[4],b2[4],g0[7:0],b3[2],g2[4],b0[7:0],b3[3],b3[4],r1[5:0],g2[3:0],"
     "g1[4:0],b3[0],g3[3:0],b1[4:0],b3[1],b2[3:0],r2[5:0],r3[5:0]"},
    {22,
     true,
     5,
     8,
     {5, 6, 5},
     "m[4:0],r0[7:0],b3[0],b2[4],g0[7:0],g2[5],g2[4],b0[7:0],g3[5],b3[4],r1[4:0],g3[4],"
     "g2[3:0],g1[5:0],g3[3:0],b1[4:0],b3[1],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {26,
     true,
     5,
     8,
     {5, 5, 6},
     "m[4:0],r0[7:0],b3[1],b2[4],g0[7:0],b2[5],g2[4],b0[7:0],b3[5],b3[4],r1[4:0],g3[4],"
     "g2[3:0],g1[4:0],b3[0],g3[3:0],b1[5:0],b2[3:0],r2[4:0],b3[2],r3[4:0],b3[3]"},
    {30,
     false,
     5,
     6,
     {6, 6, 6},
     "m[4:0],r0[5:0],g3[4],b3[0],b3[1],b2[4],g0[5:0],g2[5],b2[5],b3[2],g2[4],b0[5:0],g3[5],"
     "b3[3],b3[5],b3[4],r1[5:0],g2[3:0],g1[5:0],g3[3:0],b1[5:0],b2[3:0],r2[5:0],r3[5:0]"},
    {3, false, 0, 10, {10, 10, 10}, "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[9:0],g1[9:0],b1[9:0]"},
    {7,
     true,
     0,
     11,
     {9, 9, 9},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[8:0],r0[10],g1[8:0],g0[10],b1[8:0],b0[10]"},
    {11,
     true,
     0,
     12,
     {8, 8, 8},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[7:0],r0[10:11],g1[7:0],g0[10:11],b1[7:0],b0[10:11]"},
    {15,
     true,
     0,
     16,
     {4, 4, 4},
     "m[4:0],r0[9:0],g0[9:0],b0[9:0],r1[3:0],r0[10:15],g1[3:0],g0[10:15],b1[3:0],b0[10:15]"},
}};

// One step of a layout: `count` bits into field `field`, from bit `first`
// upwards (step 1) or downwards (step -1).
struct LayoutStep {
    int field;  // 0 = m, else 1 + 4 * channel + endpoint
    int first;
    int count;
    int step;
};

std::vector<LayoutStep> ParseLayout(std::string_view layout) {
    std::vector<LayoutStep> steps;
    std::size_t at = 0;
    const auto number = [&] {
        int value = 0;
        while (at < layout.size() && layout[at] >= '0' && layout[at] <= '9')
            value = value * 10 + (layout[at++] - '0');
        return value;
    };
    while (at < layout.size()) {
        const char name = layout[at++];
        int field = 0;
        if (name != 'm')
            field = 1 + 4 * int(std::string_view("rgb").find(name)) + (layout[at++] - '0');
        ++at;  // '['
        const int high = number();
        int low = high;
        if (layout[at] == ':') {
            ++at;
            low = number();
        }
        at += 2;  // "]," (or "]" at the end)
        if (high >= low)
            steps.push_back({field, low, high - low + 1, 1});
        else
            steps.push_back({field, low, low - high + 1, -1});
    }
    return steps;
}

const std::vector<LayoutStep>& Layout(std::size_t mode) {
    static const std::array<std::vector<LayoutStep>, 14> layouts = [] {
        std::array<std::vector<LayoutStep>, 14> parsed;
        for (std::size_t i = 0; i < parsed.size(); ++i)
            parsed[i] = ParseLayout(kBc6hModes[i].layout);
        return parsed;
    }();
    return layouts[mode];
}

int SignExtend(int value, int bits) {
    const int sign = 1 << (bits - 1);
    return (value & (sign - 1)) - (value & sign);
}

int Unquantize(int value, int bits, bool isSigned) {
    if (!isSigned) {
        if (bits >= 15 || value == 0) return value;
        if (value == (1 << bits) - 1) return 0xffff;
        return ((value << 15) + 0x4000) >> (bits - 1);
    }
    if (bits >= 16) return value;
    const bool negative = value < 0;
    const int magnitude = negative ? -value : value;
    int result = 0;
    if (magnitude == 0)
        result = 0;
    else if (magnitude >= (1 << (bits - 1)) - 1)
        result = 0x7fff;
    else
        result = ((magnitude << 15) + 0x4000) >> (bits - 1);
    return negative ? -result : result;
}

// The interpolated value as the half float it stands for.
float FinishHalf(int value, bool isSigned) {
    if (!isSigned) return HalfToFloat(static_cast<std::uint16_t>((value * 31) >> 6));
    const bool negative = value < 0;
    const int magnitude = ((negative ? -value : value) * 31) >> 5;
    return HalfToFloat(static_cast<std::uint16_t>(magnitude | (negative ? 0x8000 : 0)));
}

}  // namespace

LinearTexels DecodeBc6hBlock(const std::uint8_t* block, bool isSigned) {
    LinearTexels texels;
    texels.fill({0, 0, 0, 1});  // reserved modes decode to opaque black
    const int lowBits = block[0] & 3;
    const int modeNumber = lowBits < 2 ? lowBits : block[0] & 0x1f;
    const auto* found = std::find_if(kBc6hModes.begin(), kBc6hModes.end(),
                                     [&](const Bc6hMode& m) { return m.number == modeNumber; });
    if (found == kBc6hModes.end()) return texels;
    const Bc6hMode& mode = *found;

    BlockBits bits(block);
    std::array<int, 13> fields{};  // m, then r0..r3, g0..g3, b0..b3
    for (const LayoutStep& step : Layout(std::size_t(found - kBc6hModes.begin())))
        for (int i = 0, bit = step.first; i < step.count; ++i, bit += step.step)
            fields[std::size_t(step.field)] |= int(bits.read(1)) << bit;
    const unsigned partition = bits.read(mode.partitionBits);
    const int subsets = mode.partitionBits ? 2 : 1;

    // [endpoint][channel], unquantized
    std::array<std::array<int, 3>, 4> endpoints{};
    const int mask = (1 << mode.endpointBits) - 1;
    for (int c = 0; c < 3; ++c) {
        const auto field = [&](int e) { return fields[std::size_t(1 + 4 * c + e)]; };
        const int base = isSigned ? SignExtend(field(0), mode.endpointBits) : field(0);
        endpoints[0][std::size_t(c)] = Unquantize(base, mode.endpointBits, isSigned);
        for (int e = 1; e < 2 * subsets; ++e) {
            int value = field(e);
            if (mode.transformed) {
                value = (field(0) + SignExtend(value, mode.deltaBits[std::size_t(c)])) & mask;
                if (isSigned) value = SignExtend(value, mode.endpointBits);
            } else if (isSigned) {
                value = SignExtend(value, mode.endpointBits);
            }
            endpoints[std::size_t(e)][std::size_t(c)] =
                Unquantize(value, mode.endpointBits, isSigned);
        }
    }

    const int indexBits = subsets == 2 ? 3 : 4;
    const std::array<int, 16> indices = ReadIndices(bits, indexBits, subsets, partition);
    for (int texel = 0; texel < 16; ++texel) {
        const int subset = SubsetOf(subsets, partition, texel);
        LinearTexel& rgba = texels[std::size_t(texel)];
        for (std::size_t c = 0; c < 3; ++c)
            rgba[c] = FinishHalf(Interpolate(endpoints[std::size_t(2 * subset)][c],
                                             endpoints[std::size_t(2 * subset + 1)][c],
                                             indices[std::size_t(texel)], indexBits),
                                 isSigned);
    }
    return texels;
}

}  // namespace platform::picture

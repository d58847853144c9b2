#include "platform/picture/codecs/basis_uastc.h"

#include <cstddef>
#include <span>
#include <vector>

namespace platform::picture {
namespace {

const QRgb kErrorColour = qRgba(255, 0, 255, 255);
constexpr int kSolidMode = 8, kReservedMode = 19;

// How endpoint values are quantized beside their plain bits.
enum class Packing { kBits, kTrits, kQuints };
// Which colour endpoints a mode carries per subset.
enum class Endpoints { kRgb, kRgba, kLuminanceAlpha };

struct Mode {
    int endpointBits;
    Packing packing;
    int weightBits;
    int subsets;
    Endpoints endpoints;
    int configBits;   // the mode field and transcoding hints, skipped
    int patternBits;  // 0 for one subset
    bool dualPlane;
    bool planeSelector;  // the second plane's channel is given, else alpha
};

// Indexed by mode. Config bits: the mode field, BC1 hints, ETC1 flip,
// differential, intensities and bias, ETC2 EAC table and multiplier.
constexpr std::array<Mode, 19> kModes = {{
    {6, Packing::kTrits, 4, 1, Endpoints::kRgb, 4 + 2 + 8 + 5, 0, false, false},      // 0
    {8, Packing::kBits, 2, 1, Endpoints::kRgb, 6 + 2 + 8 + 5, 0, false, false},       // 1
    {4, Packing::kBits, 3, 2, Endpoints::kRgb, 5 + 2 + 8 + 5, 5, false, false},       // 2
    {2, Packing::kTrits, 2, 3, Endpoints::kRgb, 5 + 2 + 8 + 5, 4, false, false},      // 3
    {3, Packing::kQuints, 2, 2, Endpoints::kRgb, 5 + 2 + 8 + 5, 5, false, false},     // 4
    {8, Packing::kBits, 3, 1, Endpoints::kRgb, 5 + 2 + 8 + 5, 0, false, false},       // 5
    {5, Packing::kQuints, 2, 1, Endpoints::kRgb, 5 + 2 + 8 + 5, 0, true, true},       // 6
    {3, Packing::kQuints, 2, 2, Endpoints::kRgb, 5 + 2 + 8 + 5, 5, false, false},     // 7
    {},                                                                               // 8: solid
    {4, Packing::kBits, 2, 2, Endpoints::kRgba, 5 + 2 + 8 + 5 + 8, 5, false, false},  // 9
    {4, Packing::kTrits, 4, 1, Endpoints::kRgba, 3 + 1 + 8 + 8, 0, false, false},     // 10
    {4, Packing::kTrits, 2, 1, Endpoints::kRgba, 2 + 1 + 8 + 8, 0, true, true},       // 11
    {6, Packing::kTrits, 3, 1, Endpoints::kRgba, 3 + 1 + 8 + 8, 0, false, false},     // 12
    {8, Packing::kBits, 1, 1, Endpoints::kRgba, 5 + 2 + 8 + 5 + 8, 0, true, true},    // 13
    {8, Packing::kBits, 2, 1, Endpoints::kRgba, 5 + 2 + 8 + 5 + 8, 0, false, false},  // 14
    {8, Packing::kBits, 4, 1, Endpoints::kLuminanceAlpha, 7 + 2 + 8 + 5 + 8, 0, false, false},
    {8, Packing::kBits, 2, 2, Endpoints::kLuminanceAlpha, 6 + 2 + 8 + 5 + 8, 5, false, false},
    {8, Packing::kBits, 2, 1, Endpoints::kLuminanceAlpha, 6 + 2 + 8 + 5 + 8, 0, true, false},
    {5, Packing::kBits, 5, 1, Endpoints::kRgb, 4 + 2 + 8 + 5, 0, false, false},  // 18
}};

// The mode field: a prefix code of 2 to 7 bits, first bit lowest.
struct ModeCode {
    std::uint8_t code, bits, mode;
};
constexpr std::array<ModeCode, 20> kModeCodes = {{
    {0x00, 2, 11}, {0x02, 3, 10}, {0x06, 3, 12}, {0x01, 4, 0},  {0x09, 4, 18},
    {0x03, 5, 3},  {0x07, 5, 7},  {0x0B, 5, 5},  {0x0D, 5, 14}, {0x0F, 5, 9},
    {0x13, 5, 4},  {0x17, 5, 8},  {0x1B, 5, 6},  {0x1D, 5, 2},  {0x1F, 5, 13},
    {0x15, 6, 16}, {0x25, 6, 17}, {0x35, 6, 1},  {0x05, 7, 15}, {0x45, 7, 19},
}};

int ModeOf(std::uint32_t firstBits) {
    for (const ModeCode& code : kModeCodes)
        if ((firstBits & ((1u << code.bits) - 1)) == code.code) return code.mode;
    return kReservedMode;
}

// The seeds of ASTC's partition function that give UASTC's patterns.
constexpr std::array<int, 30> kTwoSubsetSeeds = {28,  20,  16,  29,  91,  9,   107, 72,  149, 204,
                                                 50,  114, 496, 17,  78,  39,  252, 828, 43,  156,
                                                 116, 210, 476, 273, 684, 359, 246, 195, 694, 524};
constexpr std::array<int, 19> kModeSevenSeeds = {36,  48,  61,  137, 161, 183, 226, 281, 302, 307,
                                                 479, 495, 593, 594, 605, 799, 812, 988, 993};
constexpr std::array<int, 11> kThreeSubsetSeeds = {260, 74, 32,  156, 183, 15,
                                                   745, 0,  335, 902, 254};

std::uint32_t Hash52(std::uint32_t p) {
    p ^= p >> 15;
    p -= p << 17;
    p += p << 7;
    p += p << 4;
    p ^= p >> 5;
    p += p << 16;
    p ^= p >> 7;
    p ^= p >> 3;
    p ^= p << 6;
    p ^= p >> 17;
    return p;
}

// ASTC's partition of texel x, y of a 4 × 4 block (a small block: its
// coordinates count double).
int AstcPartition(int seed, int x, int y, int partitions) {
    x <<= 1;
    y <<= 1;
    seed += (partitions - 1) * 1024;
    const std::uint32_t rnum = Hash52(std::uint32_t(seed));
    std::array<int, 12> s{};
    constexpr std::array<int, 11> kShifts = {0, 4, 8, 12, 16, 20, 24, 28, 18, 22, 26};
    for (std::size_t i = 0; i < kShifts.size(); ++i) s[i] = int(rnum >> kShifts[i] & 0xF);
    s[11] = int((rnum >> 30 | rnum << 2) & 0xF);
    for (int& v : s) v *= v;
    int sh1, sh2;
    if (seed & 1) {
        sh1 = seed & 2 ? 4 : 5;
        sh2 = partitions == 3 ? 6 : 5;
    } else {
        sh1 = partitions == 3 ? 6 : 5;
        sh2 = seed & 2 ? 4 : 5;
    }
    const int sh3 = seed & 0x10 ? sh1 : sh2;
    for (std::size_t i = 0; i < 8; ++i) s[i] >>= i % 2 ? sh2 : sh1;
    for (std::size_t i = 8; i < 12; ++i) s[i] >>= sh3;
    // z is 0: the third coordinate's terms drop out.
    const int a = (s[0] * x + s[1] * y + int(rnum >> 14)) & 0x3F;
    const int b = (s[2] * x + s[3] * y + int(rnum >> 10)) & 0x3F;
    const int c = partitions < 3 ? 0 : (s[4] * x + s[5] * y + int(rnum >> 6)) & 0x3F;
    if (a >= b && a >= c) return 0;
    return b >= c ? 1 : 2;
}

using Partition = std::array<std::uint8_t, 16>;

std::vector<Partition> Partitions(std::span<const int> seeds, int subsets) {
    std::vector<Partition> partitions;
    for (const int seed : seeds) {
        Partition partition{};
        for (int i = 0; i < 16; ++i)
            partition[std::size_t(i)] = std::uint8_t(AstcPartition(seed, i % 4, i / 4, subsets));
        partitions.push_back(partition);
    }
    return partitions;
}

const std::vector<Partition>& PartitionsOf(int mode) {
    static const std::vector<Partition> two = Partitions(kTwoSubsetSeeds, 2),
                                        seven = Partitions(kModeSevenSeeds, 2),
                                        three = Partitions(kThreeSubsetSeeds, 3);
    return mode == 3 ? three : mode == 7 ? seven : two;
}

// The 128 bits of a block, read from the lowest of byte 0 up; zeros past
// its end.
class BlockBits {
  public:
    explicit BlockBits(const std::uint8_t* block) {
        for (int i = 7; i >= 0; --i) {
            low_ = low_ << 8 | block[i];
            high_ = high_ << 8 | block[i + 8];
        }
    }
    std::uint32_t take(int count) {
        std::uint64_t window = 0;
        if (at_ < 64)
            window = low_ >> at_ | (at_ > 0 ? high_ << (64 - at_) : 0);
        else if (at_ < 128)
            window = high_ >> (at_ - 64);
        at_ += count;
        return std::uint32_t(window & ((std::uint64_t{1} << count) - 1));
    }
    void skip(int count) { at_ += count; }

  private:
    std::uint64_t low_ = 0, high_ = 0;
    int at_ = 0;
};

// ASTC's unquantization of an endpoint value of `bits` plain bits and a trit
// or quint `high`, to 0..255.
int UnquantizeEndpoint(Packing packing, int bits, int low, int high) {
    if (packing == Packing::kBits) {
        int value = 0;
        for (int filled = 0; filled < 8; filled += bits)
            value = filled + bits <= 8 ? value << bits | low
                                       : value << (8 - filled) | low >> (bits - 8 + filled);
        return value;
    }
    const auto bit = [&](int n) { return low >> n & 1; };
    const int a = bit(0) ? 0x1FF : 0;
    const int b = bit(1), c = bit(2), d = bit(3), e = bit(4), f = bit(5);
    int spread = 0, scale = 0;
    if (packing == Packing::kTrits) {
        switch (bits) {
            case 1:
                scale = 204;
                break;
            case 2:
                spread = b << 8 | b << 4 | b << 2 | b << 1, scale = 93;
                break;
            case 3:
                spread = c << 8 | b << 7 | c << 3 | b << 2 | c << 1 | b, scale = 44;
                break;
            case 4:
                spread = d << 8 | c << 7 | b << 6 | d << 2 | c << 1 | b, scale = 22;
                break;
            case 5:
                spread = e << 8 | d << 7 | c << 6 | b << 5 | e << 1 | d, scale = 11;
                break;
            default:
                spread = f << 8 | e << 7 | d << 6 | c << 5 | b << 4 | f, scale = 5;
        }
    } else {
        switch (bits) {
            case 1:
                scale = 113;
                break;
            case 2:
                spread = b << 8 | b << 3 | b << 2, scale = 54;
                break;
            case 3:
                spread = c << 8 | b << 7 | c << 2 | b << 1 | c, scale = 26;
                break;
            case 4:
                spread = d << 8 | c << 7 | b << 6 | d << 1 | c, scale = 13;
                break;
            default:
                spread = e << 8 | d << 7 | c << 6 | b << 5 | e, scale = 6;
        }
    }
    const int unquantized = (high * scale + spread) ^ a;
    return (a & 0x80) | unquantized >> 2;
}

// Weights of 1 to 5 bits to ASTC's 0..64: the bits repeated to six, then
// the upper half moved up by one.
int UnquantizeWeight(int weight, int bits) {
    int six = 0;
    for (int filled = 0; filled < 6; filled += bits)
        six = filled + bits <= 6 ? six << bits | weight
                                 : six << (6 - filled) | weight >> (bits - 6 + filled);
    return six > 32 ? six + 1 : six;
}

// The most endpoint values a block holds: three subsets of RGB.
constexpr std::size_t kMostValues = 18;
using Values = std::array<int, kMostValues>;

// The trits or quints of `count` endpoint values: groups of five trits in 8
// bits, or three quints in 7, the last group in as few bits as it needs.
Values ReadPackedDigits(BlockBits& bits, Packing packing, int count) {
    const int perGroup = packing == Packing::kTrits ? 5 : 3;
    const int base = packing == Packing::kTrits ? 3 : 5;
    const int groupBits = packing == Packing::kTrits ? 8 : 7;
    Values digits{};
    std::size_t next = 0;
    for (int left = count; left > 0; left -= perGroup) {
        const int inGroup = left < perGroup ? left : perGroup;
        std::uint32_t packed = bits.take((groupBits * inGroup + perGroup - 1) / perGroup);
        for (int i = 0; i < inGroup; ++i, packed /= std::uint32_t(base))
            digits[next++] = int(packed % std::uint32_t(base));
    }
    return digits;
}

Texels Solid(QRgb colour) {
    Texels texels;
    texels.fill(colour);
    return texels;
}

}  // namespace

std::optional<std::array<std::uint8_t, 16>> UastcPartition(int mode, int pattern) {
    const std::vector<Partition>& partitions = PartitionsOf(mode);
    if (pattern < 0 || std::size_t(pattern) >= partitions.size()) return std::nullopt;
    return partitions[std::size_t(pattern)];
}

Texels DecodeUastcBlock(const std::uint8_t* block) {
    BlockBits bits(block);
    const int modeIndex = ModeOf(BlockBits(block).take(7));
    if (modeIndex == kReservedMode) return Solid(kErrorColour);
    if (modeIndex == kSolidMode) {
        bits.skip(5);
        const int r = int(bits.take(8)), g = int(bits.take(8)), b = int(bits.take(8));
        return Solid(qRgba(r, g, b, int(bits.take(8))));
    }
    const Mode& mode = kModes[std::size_t(modeIndex)];
    bits.skip(mode.configBits);

    Partition partition{};
    if (mode.subsets > 1) {
        const std::optional<Partition> pattern =
            UastcPartition(modeIndex, int(bits.take(mode.patternBits)));
        if (!pattern) return Solid(kErrorColour);
        partition = *pattern;
    }
    // 0..3 picks the channel of the second plane: red, green, blue, alpha.
    const int secondPlane = !mode.dualPlane ? -1 : mode.planeSelector ? int(bits.take(2)) : 3;

    const int valuesPerSubset = mode.endpoints == Endpoints::kRgb    ? 6
                                : mode.endpoints == Endpoints::kRgba ? 8
                                                                     : 4;
    const int valueCount = valuesPerSubset * mode.subsets;
    const Values digits = mode.packing == Packing::kBits
                              ? Values{}
                              : ReadPackedDigits(bits, mode.packing, valueCount);
    Values values{};
    for (std::size_t i = 0; i < std::size_t(valueCount); ++i)
        values[i] = UnquantizeEndpoint(mode.packing, mode.endpointBits,
                                       int(bits.take(mode.endpointBits)), digits[i]);

    // Each subset's low and high endpoint, RGBA.
    std::array<std::array<std::array<int, 4>, 2>, 3> ends{};
    for (int s = 0; s < mode.subsets; ++s) {
        const int* v = &values[std::size_t(s * valuesPerSubset)];
        auto& [lowEnd, highEnd] = ends[std::size_t(s)];
        if (mode.endpoints == Endpoints::kLuminanceAlpha) {
            lowEnd = {v[0], v[0], v[0], v[2]};
            highEnd = {v[1], v[1], v[1], v[3]};
        } else {
            const bool alpha = mode.endpoints == Endpoints::kRgba;
            lowEnd = {v[0], v[2], v[4], alpha ? v[6] : 255};
            highEnd = {v[1], v[3], v[5], alpha ? v[7] : 255};
        }
    }

    // Each subset's first texel holds its weight in one bit less.
    std::array<bool, 16> anchor{};
    std::array<bool, 3> seen{};
    for (std::size_t i = 0; i < 16; ++i)
        if (!seen[partition[i]]) anchor[i] = seen[partition[i]] = true;
    std::array<std::array<int, 2>, 16> weights{};
    for (std::size_t i = 0; i < 16; ++i)
        for (int plane = 0; plane < (mode.dualPlane ? 2 : 1); ++plane) {
            const int weightBits = anchor[i] ? mode.weightBits - 1 : mode.weightBits;
            weights[i][std::size_t(plane)] =
                UnquantizeWeight(int(bits.take(weightBits)), mode.weightBits);
        }

    Texels texels{};
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& [lowEnd, highEnd] = ends[partition[i]];
        // Chosen before the channel loop: g++ 12 at -O2 vectorized a choice
        // inside it wrongly, giving each texel its neighbour's second weight.
        std::array<int, 4> channelWeights;
        channelWeights.fill(weights[i][0]);
        if (secondPlane >= 0) channelWeights[std::size_t(secondPlane)] = weights[i][1];
        std::array<int, 4> channel{};
        for (std::size_t c = 0; c < 4; ++c) {
            const int w = channelWeights[c];
            const int low = lowEnd[c] << 8 | lowEnd[c], high = highEnd[c] << 8 | highEnd[c];
            channel[c] = ((low * (64 - w) + high * w + 32) >> 6) >> 8;
        }
        texels[i] = qRgba(channel[0], channel[1], channel[2], channel[3]);
    }
    return texels;
}

}  // namespace platform::picture

#include "platform/picture/codecs/basis_huffman.h"

#include <algorithm>
#include <array>

#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

constexpr std::size_t kMaxSymbols = 16383;
// The code-length alphabet: lengths 0..16, then four kinds of runs.
constexpr std::size_t kCodeLengthSymbols = 21;
constexpr std::uint32_t kShortZeroRun = 17, kLongZeroRun = 18,
                        kShortRepeat = 19;  // 20: long repeat
constexpr std::array<std::uint8_t, kCodeLengthSymbols> kCodeLengthOrder = {
    17, 18, 19, 20, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15, 16};

std::uint32_t Reversed(std::uint32_t code, int bits) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < bits; ++i) reversed |= (code >> i & 1) << (bits - 1 - i);
    return reversed;
}

}  // namespace

BasisBitReader::BasisBitReader(std::string_view bytes)
    : data_(reinterpret_cast<const std::uint8_t*>(bytes.data())), bitCount_(bytes.size() * 8) {}

std::uint32_t BasisBitReader::peek16() const {
    std::uint32_t window = 0;
    const std::size_t first = at_ / 8;
    for (std::size_t i = 0; i < 3; ++i)
        if ((first + i) * 8 < bitCount_) window |= std::uint32_t(data_[first + i]) << (8 * i);
    return window >> (at_ % 8) & 0xffff;
}

void BasisBitReader::skip(int count) {
    if (std::size_t(count) > bitCount_ - at_) ThrowDamaged("a Basis stream cut short");
    at_ += std::size_t(count);
}

std::uint32_t BasisBitReader::bits(int count) {
    std::uint32_t value = 0;
    for (int done = 0; done < count;) {
        const int step = count - done < 16 ? count - done : 16;
        value |= (peek16() & ((1u << step) - 1)) << done;
        skip(step);
        done += step;
    }
    return value;
}

std::uint32_t BasisBitReader::chunked(int chunkBits) {
    const std::uint32_t more = 1u << (chunkBits - 1);
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += chunkBits - 1) {
        const std::uint32_t chunk = bits(chunkBits);
        value |= (chunk & (more - 1)) << shift;
        if (!(chunk & more)) break;
    }
    return value;
}

HuffmanTable::HuffmanTable(const std::vector<std::uint8_t>& codeLengths) {
    std::array<std::uint32_t, kMaxCodeBits + 1> lengthCounts{};
    for (const std::uint8_t length : codeLengths) {
        if (length > kMaxCodeBits) ThrowDamaged("a Huffman code longer than 16 bits");
        ++lengthCounts[length];
        longest_ = std::max(longest_, int(length));
    }
    lengthCounts[0] = 0;
    // The first code of each length, in the order Deflate gives them.
    std::array<std::uint32_t, kMaxCodeBits + 1> nextCode{};
    std::uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeBits; ++length) {
        code = (code + lengthCounts[std::size_t(length - 1)]) << 1;
        nextCode[std::size_t(length)] = code;
        if (code + lengthCounts[std::size_t(length)] > (1u << length))
            ThrowDamaged("a Huffman table with more codes than fit");
    }
    lookup_.assign(std::size_t{1} << longest_, 0);
    for (std::size_t symbol = 0; symbol < codeLengths.size(); ++symbol) {
        const int length = codeLengths[symbol];
        if (length == 0) continue;
        const std::uint32_t reversed = Reversed(nextCode[std::size_t(length)]++, length);
        const std::uint32_t entry = std::uint32_t(symbol) | std::uint32_t(length) << 16;
        for (std::uint32_t fill = reversed; fill < lookup_.size(); fill += 1u << length)
            lookup_[fill] = entry;
    }
}

HuffmanTable HuffmanTable::Read(BasisBitReader& in) {
    const std::uint32_t symbols = in.bits(14);
    if (symbols == 0 || symbols > kMaxSymbols) ThrowDamaged("a Huffman table of no symbols");
    const std::uint32_t lengthCodes = in.bits(5);
    if (lengthCodes == 0 || lengthCodes > kCodeLengthSymbols)
        ThrowDamaged("a Huffman table of too many code-length codes");
    std::vector<std::uint8_t> lengthCodeLengths(kCodeLengthSymbols, 0);
    for (std::uint32_t i = 0; i < lengthCodes; ++i)
        lengthCodeLengths[kCodeLengthOrder[i]] = std::uint8_t(in.bits(3));
    const HuffmanTable lengthTable(lengthCodeLengths);

    std::vector<std::uint8_t> lengths;
    lengths.reserve(symbols);
    while (lengths.size() < symbols) {
        const std::uint32_t symbol = lengthTable.decode(in);
        std::size_t run = 1;
        std::uint8_t length = 0;
        if (symbol <= HuffmanTable::kMaxCodeBits) {
            length = std::uint8_t(symbol);
        } else if (symbol == kShortZeroRun) {
            run = 3 + in.bits(3);
        } else if (symbol == kLongZeroRun) {
            run = 11 + in.bits(7);
        } else {
            if (lengths.empty() || lengths.back() == 0)
                ThrowDamaged("a Huffman table repeating no code length");
            length = lengths.back();
            run = symbol == kShortRepeat ? 3 + in.bits(2) : 7 + in.bits(7);
        }
        if (run > symbols - lengths.size()) ThrowDamaged("a Huffman table with too many lengths");
        lengths.insert(lengths.end(), run, length);
    }
    return HuffmanTable(lengths);
}

std::uint32_t HuffmanTable::decode(BasisBitReader& in) const {
    const std::uint32_t entry = lookup_[in.peek16() & ((1u << longest_) - 1)];
    if (entry == 0) ThrowDamaged("a Huffman code that no table holds");
    in.skip(int(entry >> 16));
    return entry & 0xffff;
}

}  // namespace platform::picture

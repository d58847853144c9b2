#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The entropy coding of Basis Universal's ETC1S streams (BasisLZ): bits read
// from the lowest of each byte up, canonical Huffman codes as Deflate builds
// them, and the compressed code-length tables that describe them. Reading
// past the end, or a code that no table holds, throws DecodeError.
namespace platform::picture {

class BasisBitReader {
  public:
    explicit BasisBitReader(std::string_view bytes);

    // The next `count` bits (up to 32), the first one lowest.
    std::uint32_t bits(int count);
    // A number sent in chunks of `chunkBits` bits, each but the last with its
    // top bit set: 4 data bits a chunk for chunkBits 5, 7 for 8.
    std::uint32_t chunked(int chunkBits);

    // The next 16 bits without taking them; zeros past the end.
    std::uint32_t peek16() const;
    void skip(int count);

  private:
    const std::uint8_t* data_;
    std::size_t bitCount_;
    std::size_t at_ = 0;
};

class HuffmanTable {
  public:
    static constexpr int kMaxCodeBits = 16;

    // A table from the code length of each symbol (0 for a symbol not used).
    explicit HuffmanTable(const std::vector<std::uint8_t>& codeLengths);
    // A table as the streams store it: its code lengths, themselves Huffman
    // coded with runs of zeros and repeats.
    static HuffmanTable Read(BasisBitReader& in);

    std::uint32_t decode(BasisBitReader& in) const;

  private:
    // Indexed by the next bits, as many as the longest code has: the symbol
    // in the low half, its code length in the high half; 0 where no code
    // starts so.
    std::vector<std::uint32_t> lookup_;
    int longest_ = 0;
};

}  // namespace platform::picture

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/picture/codecs/basis_huffman.h"
#include "platform/picture/codecs/block_formats.h"

namespace platform::picture {

// A block of an ETC1S slice: which colour endpoint and which selectors of the
// codebooks it uses.
struct Etc1sBlock {
    std::uint16_t endpoint = 0, selector = 0;
};

// ETC1S as Basis Universal sends it (BasisLZ): a codebook of colour
// endpoints (a 5-bit colour and an intensity table each), a codebook of 4 × 4
// selectors, and Huffman tables; every slice of a texture names, block by
// block, an entry of each. Damaged streams throw DecodeError.
class Etc1sCodebooks {
  public:
    Etc1sCodebooks(std::string_view endpointData, std::size_t endpointCount,
                   std::string_view selectorData, std::size_t selectorCount,
                   std::string_view tableData);

    // The blocks of one slice, blocksAcross × blocksDown of them row by row.
    // A P-frame of an animation reuses blocks of the frame before it,
    // `previous` (null for an I-frame).
    std::vector<Etc1sBlock> decodeSlice(std::string_view slice, int blocksAcross, int blocksDown,
                                        const std::vector<Etc1sBlock>* previous) const;

    // The texels a block stands for, row by row, opaque.
    Texels texels(Etc1sBlock block) const;

  private:
    struct SliceTables {
        HuffmanTable endpointPredictions, endpointDeltas, selectors, selectorRuns;
        std::uint32_t selectorHistorySize;
    };
    static SliceTables ReadSliceTables(std::string_view tableData);

    // The four colours each endpoint's selectors pick from.
    std::vector<std::array<QRgb, 4>> palettes_;
    // Each selector entry's 2-bit values, texel 0 in the lowest bits.
    std::vector<std::uint32_t> selectors_;
    SliceTables tables_;
};

}  // namespace platform::picture

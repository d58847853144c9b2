#pragma once

#include <array>
#include <cstdint>

namespace platform::picture {

// The fixed tables of the BPTC formats, written out as the format description
// gives them: for every partition number, the subset of each of the sixteen
// texels (row by row), and the texel of each subset whose index has one bit
// less (the first subset's is always texel 0).
extern const std::array<const char*, 64> kTwoSubsetPartitions;
extern const std::array<const char*, 64> kThreeSubsetPartitions;
extern const std::array<std::uint8_t, 64> kTwoSubsetAnchors;
extern const std::array<std::uint8_t, 64> kThreeSubsetSecondAnchors;
extern const std::array<std::uint8_t, 64> kThreeSubsetThirdAnchors;

}  // namespace platform::picture

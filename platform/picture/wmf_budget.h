#pragma once

#include <chrono>
#include <cstdint>

#include "platform/picture/picture_limits.h"

// What rendering one metafile may cost the helper. The loader sets the
// helper's limits for reading and scanning the file; once the helper knows the
// picture's size it raises them by the allowance for drawing that many pixels,
// up to the ceiling the loader set for the largest picture.
namespace platform::wmf_budget {

// Reading the file (its buffer may double while it grows) and scanning it.
inline constexpr std::uint64_t ScanAddressSpace(std::uint64_t fileBytes) {
    return (std::uint64_t{512} << 20) + 2 * fileBytes;
}
inline constexpr std::uint64_t kScanCpuSeconds = 5;

// Drawing and sending a picture of `pixels`: measured at about 16 ns of CPU
// and 20 ns of wall clock a pixel, allowed five times that so that a slower
// or busy machine passes too; gd holds 4 bytes a pixel, with a quarter more
// for its row table and libwmf's work.
struct RenderAllowance {
    std::uint64_t addressSpaceBytes;
    std::uint64_t cpuSeconds;
    std::chrono::milliseconds wallClock;
};

inline constexpr RenderAllowance RenderAllowanceFor(std::uint64_t pixels) {
    return {pixels * 5, (pixels * 80 + 999'999'999) / 1'000'000'000,
            std::chrono::milliseconds((pixels * 100 + 999'999) / 1'000'000)};
}

inline constexpr RenderAllowance kLargestRender =
    RenderAllowanceFor(static_cast<std::uint64_t>(picture::kMaxPixels));

}  // namespace platform::wmf_budget

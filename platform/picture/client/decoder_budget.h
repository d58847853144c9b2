#pragma once

#include <chrono>
#include <cstdint>

// What one decoder helper may take: room for its libraries and threads, the
// file it reads, and for each declared pixel of its bytes the decoded
// picture, its copy in the answer and one intermediate of up to 64 bits
// (16-bit PNGs); CPU time, all threads together, of a fixed part for any file and
// more with every declared byte of picture; and a wall-clock deadline that grows with
// the pixel count, so a slow machine still decodes the largest picture while
// a stalled helper is stopped in seconds.
namespace platform::picture::decoder_budget {

inline constexpr std::uint64_t kBaseMemoryBytes = std::uint64_t{2} << 30;
// The most a helper may take, whatever its file: the fork server's limit, which
// every helper starts with.
inline constexpr std::uint64_t kMemoryCeilingBytes = std::uint64_t{10} << 30;
inline constexpr std::chrono::milliseconds kBaseWallClock{10'000};
// One more second for every 4 million pixels: 74 s for 16384 × 16384.
inline constexpr std::uint64_t kPixelsPerSecond = 4'000'000;
inline constexpr int kBaseCpuSeconds = 2;

// Bytes a pixel of the pictures that travel: 8-bit, 16-bit, and floats of
// linear light.
inline constexpr std::uint64_t kPixelBytes = 4, kSixteenBitPixelBytes = 8, kFloatPixelBytes = 16;

// A decoder writes well over this many bytes of picture a CPU second, even
// Qt's slowest, the kernel's clearing of every page it writes included: 34 s
// for 16384 × 16384 8-bit pixels, 130 s for floats.
inline constexpr std::uint64_t kBytesPerCpuSecond = std::uint64_t{32} << 20;

inline std::uint64_t MemoryFor(std::uint64_t fileBytes, std::uint64_t declaredPixels,
                               std::uint64_t pixelBytes = kPixelBytes) {
    return kBaseMemoryBytes + 2 * fileBytes + declaredPixels * (2 * pixelBytes + 8);
}

inline int CpuSecondsFor(std::uint64_t declaredPixels, std::uint64_t pixelBytes = kPixelBytes) {
    const std::uint64_t bytes = declaredPixels * pixelBytes;
    return kBaseCpuSeconds +
           static_cast<int>((bytes + kBytesPerCpuSecond - 1) / kBytesPerCpuSecond);
}

inline std::chrono::milliseconds WallClockFor(std::uint64_t declaredPixels,
                                              std::chrono::milliseconds base = kBaseWallClock) {
    return base + std::chrono::milliseconds(declaredPixels * 1000 / kPixelsPerSecond);
}

}  // namespace platform::picture::decoder_budget

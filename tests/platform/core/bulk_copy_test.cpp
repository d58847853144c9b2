// Bulk copies, past the cache or through it: the bytes of memcpy wherever
// the range starts and however long it is, nothing written beside it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "platform/core/bulk_copy.h"

namespace {

struct CopyCase {
    std::size_t totalBytes;  // of the whole write the copy is part of
    std::size_t to;          // how far past a cache line's start each range starts
    std::size_t from;
    std::size_t bytes;
};

constexpr std::size_t kLine = 64;

// `size` bytes from the start of a cache line, each set by `fill`.
class LineAligned {
  public:
    template <typename Fill>
    LineAligned(std::size_t size, Fill fill) : storage_(size + kLine), size_(size) {
        for (std::size_t i = 0; i < size; ++i) data()[i] = fill(i);
    }
    unsigned char* data() {
        const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
        return storage_.data() + (kLine - address % kLine) % kLine;
    }
    std::vector<unsigned char> bytes() { return {data(), data() + size_}; }

  private:
    std::vector<unsigned char> storage_;
    std::size_t size_;
};

std::ostream& operator<<(std::ostream& out, const CopyCase& c) {
    return out << c.bytes << " bytes from offset " << c.from << " to offset " << c.to
               << " of a write of " << c.totalBytes;
}

class BulkCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(BulkCopy, GivesTheBytesOfMemcpy) {
    const CopyCase& c = GetParam();
    LineAligned source(c.from + c.bytes + kLine,
                       [](std::size_t i) { return static_cast<unsigned char>(i * 7 + 1); });
    const auto untouched = [](std::size_t) { return static_cast<unsigned char>(0xA5); };
    LineAligned copied(c.to + c.bytes + kLine, untouched);
    LineAligned expected(c.to + c.bytes + kLine, untouched);
    {
        platform::BulkCopier copier(c.totalBytes);
        copier.copy(copied.data() + c.to, source.data() + c.from, c.bytes);
    }
    std::memcpy(expected.data() + c.to, source.data() + c.from, c.bytes);
    // The whole buffers: nothing written beside the range.
    EXPECT_TRUE(copied.bytes() == expected.bytes()) << c;
}

// A write of a gigabyte goes past the cache; one of a kilobyte through it.
constexpr std::size_t kLarge = std::size_t(1) << 30;
constexpr std::size_t kSmall = 1024;

INSTANTIATE_TEST_SUITE_P(Ranges, BulkCopy,
                         testing::Values(CopyCase{kLarge, 0, 0, 15360},
                                         CopyCase{kLarge, 4, 0, 15360},
                                         CopyCase{kLarge, 12, 8, 4000},
                                         CopyCase{kLarge, 3, 5, 1001},
                                         // Within one 16-byte block, and ending at its edge.
                                         CopyCase{kLarge, 5, 1, 7}, CopyCase{kLarge, 4, 0, 12},
                                         CopyCase{kLarge, 0, 0, 16}, CopyCase{kLarge, 9, 0, 0},
                                         CopyCase{kSmall, 4, 0, 1000}, CopyCase{kSmall, 3, 5, 17}));

}  // namespace

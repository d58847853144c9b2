#include "platform/core/bulk_copy.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// A few megabytes: the size of a core's share of the last-level cache, and
// a small fraction of a 4K frame (32 MB).
constexpr std::size_t kPastCacheBytes = std::size_t(2) << 20;

}  // namespace

BulkCopier::BulkCopier(std::size_t totalBytes) : pastCache_(totalBytes >= kPastCacheBytes) {}

BulkCopier::~BulkCopier() {
#if defined(__x86_64__)
    // Streaming stores are ordered with nothing else the thread does until
    // fenced; the pool's hand-back of the part comes after this.
    if (pastCache_) _mm_sfence();
#endif
}

void BulkCopier::copy(void* to, const void* from, std::size_t bytes) {
#if defined(__x86_64__)
    if (pastCache_) {
        auto* out = static_cast<unsigned char*>(to);
        const auto* in = static_cast<const unsigned char*>(from);
        // Plain stores up to the first 16-byte boundary and after the last:
        // streaming stores write whole aligned 16 bytes.
        constexpr std::size_t kAlign = sizeof(__m128i);
        const std::size_t head =
            std::min(bytes, (kAlign - reinterpret_cast<std::uintptr_t>(out) % kAlign) % kAlign);
        std::memcpy(out, in, head);
        std::size_t done = head;
        for (; done + kAlign <= bytes; done += kAlign)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + done),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done)));
        std::memcpy(out + done, in + done, bytes - done);
        return;
    }
#endif
    std::memcpy(to, from, bytes);
}

}  // namespace platform

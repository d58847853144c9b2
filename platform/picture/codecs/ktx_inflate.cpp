#include "platform/picture/codecs/ktx_inflate.h"

#define ZLIB_CONST
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

// Deflate's densest code: a 258-byte match in under two bits.
constexpr std::size_t kMostZlibRatio = 1032;

// What a level's Zstandard frames say they inflate to, when all of them say.
std::optional<std::uint64_t> ZstandardContentBytes(std::string_view level) {
    std::uint64_t total = 0;
    while (!level.empty()) {
        const std::size_t frame = ZSTD_findFrameCompressedSize(level.data(), level.size());
        const unsigned long long content = ZSTD_getFrameContentSize(level.data(), level.size());
        if (ZSTD_isError(frame) || content == ZSTD_CONTENTSIZE_ERROR ||
            content == ZSTD_CONTENTSIZE_UNKNOWN)
            return std::nullopt;
        total += content;
        level.remove_prefix(frame);
    }
    return total;
}

// Whether the level can inflate to `size` bytes at all: a level that says,
// or shows, that it holds less fails before its memory is had.
bool CanHold(std::string_view level, std::size_t size, Supercompression scheme) {
    if (scheme == Supercompression::kZlib) return size / kMostZlibRatio <= level.size();
    const std::optional<std::uint64_t> content = ZstandardContentBytes(level);
    return !content || *content >= size;
}

void InflateZstandard(std::string_view level, LargeBuffer& out) {
    const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(),
                                                                       &ZSTD_freeDCtx);
    if (!context) throw DecodeError(kOutOfMemoryReason);
    ZSTD_inBuffer in{level.data(), level.size(), 0};
    ZSTD_outBuffer inflated{out.data(), out.size(), 0};
    while (inflated.pos < inflated.size) {
        const std::size_t before = inflated.pos;
        const std::size_t result = ZSTD_decompressStream(context.get(), &inflated, &in);
        if (ZSTD_isError(result)) ThrowDamaged("Zstandard data that does not inflate");
        if (inflated.pos == before && in.pos == in.size) ThrowDamaged("a mip level cut short");
    }
}

void InflateZlib(std::string_view level, LargeBuffer& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw DecodeError(kOutOfMemoryReason);
    const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(&stream, &inflateEnd);
    stream.next_in = reinterpret_cast<const Bytef*>(level.data());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    // zlib counts in unsigned int: a large level goes in steps.
    std::size_t inLeft = level.size(), outLeft = out.size();
    while (outLeft > 0) {
        const uInt inStep = uInt(std::min<std::size_t>(inLeft, 1u << 30));
        const uInt outStep = uInt(std::min<std::size_t>(outLeft, 1u << 30));
        stream.avail_in = inStep;
        stream.avail_out = outStep;
        const int result = inflate(&stream, Z_NO_FLUSH);
        inLeft -= inStep - stream.avail_in;
        outLeft -= outStep - stream.avail_out;
        if (outLeft == 0) break;
        if (result == Z_STREAM_END || (result == Z_BUF_ERROR && inLeft == 0))
            ThrowDamaged("a mip level cut short");
        if (result != Z_OK) ThrowDamaged("zlib data that does not inflate");
    }
}

}  // namespace

LargeBuffer InflateLevelStart(std::string_view level, std::size_t size, Supercompression scheme) {
    if (!CanHold(level, size, scheme)) ThrowDamaged("a mip level cut short");
    LargeBuffer out(size);
    if (scheme == Supercompression::kZstandard)
        InflateZstandard(level, out);
    else
        InflateZlib(level, out);
    return out;
}

}  // namespace platform::picture

// The loader's reading of the metafile helper's answer, which is not trusted:
// the input stands for everything the helper wrote.
#include <cstring>
#include <string_view>

#include "platform/picture/decode_error.h"
#include "platform/picture/picture_limits.h"
#include "platform/picture/wmf_answer.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view output(reinterpret_cast<const char*>(data), size);
    const auto read = [&](void* into, std::size_t count) {
        if (count > output.size()) {
            output = {};
            return false;
        }
        std::memcpy(into, output.data(), count);
        output.remove_prefix(count);
        return true;
    };
    try {
        if (const std::optional<QImage> image = platform::picture::ReadWmfAnswer(read)) {
            FUZZ_CHECK(image->format() == QImage::Format_ARGB32);
            FUZZ_CHECK(!image->isNull() &&
                       platform::picture::FitsLimit(image->width(), image->height()));
            // A picture only from an answer of exactly the header and its pixels.
            FUZZ_CHECK(size == 12 + std::size_t(image->sizeInBytes()));
        }
    } catch (const platform::picture::DecodeError&) {
    }
    return 0;
}

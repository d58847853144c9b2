// libOpenEXR through our stream and limits: any library error must end as a DecodeError.
#include <string_view>

#include "platform/picture/codecs/exr_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::DecodeChecked(platform::picture::DecodeExr,
                               std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

// Our Radiance reader: header lines, resolution line and both scanline forms.
#include <string_view>

#include "platform/picture/codecs/radiance_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::DecodeChecked(platform::picture::DecodeRadiance,
                               std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

// Our TGA reader, colour maps and run-length packets and all, on any bytes.
#include <string_view>

#include "platform/picture/codecs/tga_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::DecodeChecked(platform::picture::DecodeTga,
                               std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

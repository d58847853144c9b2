// Our Photoshop reader: sections, resources and the merged image.
#include <string_view>

#include "platform/picture/codecs/psd_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::DecodeChecked(platform::picture::DecodePsd,
                               std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

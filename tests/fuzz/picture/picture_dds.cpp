// Our DDS reader, block formats, mip levels, cube faces and array layers
// and all, on any bytes.
#include <string_view>

#include "platform/picture/codecs/dds_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::DecodeTextureChecked(platform::picture::DeclareDds, platform::picture::DecodeDds,
                                      std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

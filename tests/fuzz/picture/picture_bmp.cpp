// Our bitmap reader: the bytes as a BMP file and, past its file header, as a
// headerless DIB, so every seed drives both.
#include <algorithm>
#include <string_view>

#include "platform/picture/codecs/bmp_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (platform::picture::IsBmpFile(bytes)) {
        picturefuzz::DecodeChecked(platform::picture::DecodeBmpFile, bytes);
        bytes.remove_prefix(std::min<std::size_t>(bytes.size(), 14));
    }
    picturefuzz::DecodeChecked(platform::picture::DecodeHeaderlessDib, bytes);
    return 0;
}

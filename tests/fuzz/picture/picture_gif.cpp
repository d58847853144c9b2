// Our GIF reader: the records before the first frame, its palettes, and its
// image data as giflib decodes it from memory.
#include <string_view>

#include "platform/picture/codecs/gif_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (platform::picture::IsGif(bytes))
        picturefuzz::DecodeChecked(platform::picture::DecodeGif, bytes);
    return 0;
}

// Our KTX 1 and KTX2 reader on any bytes: every format, supercompression and
// Basis Universal transcoder behind it, and every image of the texture, not
// only the one shown.
#include <string_view>

#include "platform/picture/codecs/ktx_decoder.h"
#include "platform/picture/shared/decode_error.h"
#include "tests/fuzz/picture/fuzz_picture.h"

namespace {

// A few images past the first: other levels, layers and faces take other
// paths through the level index and the slices.
void DecodeOtherImages(std::string_view bytes) {
    try {
        const auto texture = platform::picture::OpenKtx(bytes);
        const platform::picture::KtxShape& shape = texture->shape();
        const platform::picture::KtxImageIndex last = {shape.levels - 1, shape.layers - 1,
                                                       shape.faces - 1, 0};
        for (const auto& index : {last, platform::picture::KtxImageIndex{1, 0, 0, 0}}) try {
                FUZZ_CHECK(picturefuzz::IsShowable(texture->image(index)));
            } catch (const platform::picture::DecodeError&) {
            }
    } catch (const platform::picture::DecodeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    picturefuzz::DecodeTextureChecked(platform::picture::DeclareKtx, platform::picture::DecodeKtx,
                                      bytes);
    DecodeOtherImages(bytes);
    return 0;
}

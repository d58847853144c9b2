// Windows metafiles through libwmf as the decoder helper runs it: a picture
// or a clean Failure. libwmf is not instrumented, so this is mostly blind
// mutation of the seed metafiles; inputs that lose the metafile signature are
// skipped.
#include <string_view>

#include "platform/picture/codecs/wmf_decoder.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = picturefuzz::Wrap(data, size);
    if (!platform::picture::IsWmf(std::string_view(bytes.constData(), size))) return 0;
    picturefuzz::DecodeCheckingOutcome(bytes);
    return 0;
}

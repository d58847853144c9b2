// Windows metafiles through the helper process and libwmf, seen from the
// loader: whatever the helper does with a metafile (render it, fail, crash,
// stall), the loader ends with a picture or a clean Failure within the
// helper's deadline. libwmf is not instrumented, so this is blind mutation of
// the seed metafiles; inputs that lose the metafile signature are skipped.
#include <string_view>

#include "platform/picture/wmf_renderer.h"
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = picturefuzz::Wrap(data, size);
    if (!platform::picture::IsWmf(std::string_view(bytes.constData(), size))) return 0;
    picturefuzz::DecodeCheckingOutcome(bytes);
    return 0;
}

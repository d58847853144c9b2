// Icons: the directory's entries and the choice of the largest image. The
// input follows the icon signature, so every mutation stays an icon.
#include <string_view>

#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray icon("\0\0\1\0", 4);
    icon.append(picturefuzz::Wrap(data, size));
    picturefuzz::DecodeCheckingOutcome(icon);
    return 0;
}

// The loader's whole path from bytes: the sniffing of the format and every
// decoder behind it, the metafile helper included.
#include "tests/fuzz/picture/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picturefuzz::DecodeCheckingOutcome(picturefuzz::Wrap(data, size));
    return 0;
}

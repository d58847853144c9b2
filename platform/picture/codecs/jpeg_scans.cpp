#include "platform/picture/codecs/jpeg_scans.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture/shared/decode_error.h"

namespace platform::picture {
namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

// Markers that stand alone, without a length: a stuffed zero in entropy-coded
// data, TEM, the restart markers and a second start-of-image.
bool StandsAlone(std::uint8_t marker) {
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

}  // namespace

void RequireFewJpegScans(std::string_view bytes) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
    int scans = 0;
    std::size_t at = 2;  // past the start-of-image marker
    // Bytes that are no marker (entropy-coded data, garbage between segments)
    // are passed one by one, as the decoder skips them.
    while (at + 1 < bytes.size()) {
        if (byte(at) != 0xFF || byte(at + 1) == 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = byte(at + 1);
        if (marker == kEndOfImage) return;
        if (StandsAlone(marker)) {
            at += 2;
            continue;
        }
        if (marker == kStartOfScan && ++scans > kMaxJpegScans)
            ThrowDamaged("more than " + std::to_string(kMaxJpegScans) + " progressive scans");
        if (at + 3 >= bytes.size()) return;
        // The segment's length counts its own two bytes; a scan's data follows its header.
        at += 2 + (std::size_t{byte(at + 2)} << 8 | byte(at + 3));
    }
}

}  // namespace platform::picture

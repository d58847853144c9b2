#include "platform/picture/shared/picture_limits.h"

namespace platform::picture {

static_assert(kMaxPixels == 268'435'456, "the reason below states the limit");

std::string TooLargeReason(std::int64_t width, std::int64_t height) {
    return "too large: " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
           " pixels (Mosaivo shows up to 268,435,456 pixels, as 16384 \u00d7 16384)";
}

std::string FileTooLargeReason() {
    return "too large: Mosaivo reads picture files up to " + std::to_string(kMaxFileBytes >> 20) +
           " MiB";
}

}  // namespace platform::picture

#include "platform/picture/picture_limits.h"

namespace platform::picture {

std::string TooLargeReason(std::int64_t width, std::int64_t height) {
    const std::string max = std::to_string(kMaxSide);
    return "too large: " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
           " pixels (Mosaivo shows up to " + max + " \u00d7 " + max + ")";
}

}  // namespace platform::picture

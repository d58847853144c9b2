#include "viewer/rules/int16.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/failure.h"

namespace viewer {
namespace {

[[noreturn]] void Overflow(const std::string& value) {
    throw platform::Failure("Overflow: " + value + " does not fit in a 16-bit integer");
}

}  // namespace

int16_t ToInt16(double value) {
    // nearbyint honours the default rounding mode, round-half-to-even.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int16_t>::min() &&
          rounded <= std::numeric_limits<int16_t>::max()))
        Overflow(std::isnan(value) ? std::string("NaN") : std::to_string(value));
    return static_cast<int16_t>(rounded);
}

int16_t CheckedInt16(int32_t value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        Overflow(std::to_string(value));
    return static_cast<int16_t>(value);
}

}  // namespace viewer

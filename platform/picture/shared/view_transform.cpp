#include "platform/picture/shared/view_transform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::picture {
namespace {

double SrgbToLinear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// thresholds[k] is the linear value where the rounded sRGB byte steps from k
// to k + 1: a binary search over it is exact and needs no pow() per pixel.
const std::array<float, 255>& Thresholds() {
    static const std::array<float, 255> thresholds = [] {
        std::array<float, 255> steps{};
        for (int k = 0; k < 255; ++k)
            steps[static_cast<std::size_t>(k)] = static_cast<float>(SrgbToLinear((k + 0.5) / 255));
        return steps;
    }();
    return thresholds;
}

}  // namespace

std::uint8_t LinearToSrgb(float linear) {
    if (!(linear > 0)) return 0;  // negative, zero and NaN
    const auto& steps = Thresholds();
    return static_cast<std::uint8_t>(std::upper_bound(steps.begin(), steps.end(), linear) -
                                     steps.begin());
}

}  // namespace platform::picture

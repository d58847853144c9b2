#pragma once

#include <cstdint>

namespace viewer {

// The forms run time keeps positions and sizes as single-precision numbers and
// the program stores them in 16-bit integers: rounding goes to the nearest
// integer with halves to the even neighbour, and a value outside −32768 … 32767
// is an overflow failure (platform::Failure).
int16_t ToInt16(double value);

// 16-bit sum or difference that fails on overflow, as the program's integer
// arithmetic does.
int16_t CheckedInt16(int32_t value);

}  // namespace viewer

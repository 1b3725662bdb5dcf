// The one conversion of a Double to a signed 32-bit integer used throughout the program.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

// Truncates toward zero (2.9 -> 2, -2.9 -> -2), clamps to the Int32 range, and gives 0 for NaN,
// so no input can reach undefined behaviour in the cast.
constexpr std::int32_t DoubleToInt32(double value) {
  if (value != value) return 0;  // NaN
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace platform

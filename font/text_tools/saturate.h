// Float-to-integer truncation that cannot overflow: a font size comes from JavaScript or the agent's
// command line and may be NaN, infinite or huge.
#pragma once

#include <cmath>
#include <limits>

namespace TextTools {

// `value` truncated toward zero; NaN gives 0, values beyond the integer's range its nearest end.
template <class Int>
[[nodiscard]] Int truncateSaturated(double value) {
  if (std::isnan(value)) return 0;
  // Both ends are powers of two (or one less), so their double forms compare exactly enough.
  constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= kLow) return std::numeric_limits<Int>::min();
  if (value >= kHigh) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

}  // namespace TextTools

// Number rules shared by the FreeType and CoreText readers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace bindings {

// Width class 1..9 of a width-axis value given in percent of normal. Past 150, and NaN, give 9.
constexpr std::int32_t WidthClassFromPercent(double percent) {
  constexpr double kUpperBounds[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150};
  std::int32_t width_class = 1;
  for (const double bound : kUpperBounds) {
    if (percent <= bound) return width_class;
    ++width_class;
  }
  return width_class;
}

// Truncation toward zero that stays defined where a cast is not: NaN gives 0, values beyond the
// 32-bit range take its nearest end. Axis values from font files never get there.
inline std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace bindings

// Double to float as IEEE 754 rounds it, for numbers from anywhere (JavaScript, a cache file, a
// font's own tables).
#pragma once

#include <cmath>
#include <limits>

namespace base {

// The nearest float, ties to even: beyond the largest float a number still rounds to it up to
// half a step above, and to infinity from there on. Spelled out because the conversion itself is
// undefined for numbers outside float's range. NaN stays NaN, infinities stay infinite.
[[nodiscard]] inline float narrow_to_float(double number) {
  constexpr auto kLargest = static_cast<double>(std::numeric_limits<float>::max());
  // 0x1.ffffffp+127: the largest float, 0x1.fffffep+127, plus half of its last step.
  constexpr double kHalfStepAboveLargest = kLargest + 0x1p103;
  if (!std::isfinite(number) || std::fabs(number) <= kLargest) return static_cast<float>(number);
  const float magnitude = std::fabs(number) < kHalfStepAboveLargest
                              ? std::numeric_limits<float>::max()
                              : std::numeric_limits<float>::infinity();
  return std::signbit(number) ? -magnitude : magnitude;
}

}  // namespace base

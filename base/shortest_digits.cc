// Apart from the rest of text.h: std::to_chars for floats brings the C++ library's float
// formatting and, with it, the maths library into any program that links it. The launcher quotes
// and decodes text but prints no floats, and loads no shared library it can do without.
#include <array>
#include <charconv>

#include "base/text.h"

namespace base {

ShortestDigits shortest_digits(float value) {
  // The shortest round-trip digits come in scientific form, [-]d[.ddd]e±xx; the point is then
  // placed by whoever lays them out.
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                     std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  std::string_view exponent_text = text.substr(e + 1);
  ShortestDigits result;
  if (mantissa.front() == '-') {
    result.negative = true;
    mantissa.remove_prefix(1);
  }
  const bool negative_exponent = exponent_text.front() == '-';
  exponent_text.remove_prefix(1);  // to_chars always writes the exponent's sign
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) exponent = -exponent;
  for (const char c : mantissa) {
    if (c != '.') result.digits += c;
  }
  result.point = exponent + 1;
  return result;
}

}  // namespace base

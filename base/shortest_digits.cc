// Apart from the rest of text.h: float formatting brings fmt's tables into any program that links
// it, and the launcher quotes and decodes text but prints no floats.
//
// fmt's shortest form (Dragonbox) gives the same digits as std::to_chars, which Apple's libc++
// offers for floats only from macOS 13.3 on; tests/base compares the two on Linux.
#include <fmt/format.h>

#include <array>

#include "base/text.h"

namespace base {

ShortestDigits shortest_digits(float value) {
  // fmt lays the digits out as fixed or scientific notation depending on the magnitude
  // ("1.5", "100", "0.001", "1e+20", "-1.5e-07"); the digits and the point are read back from
  // either.
  std::array<char, 32> buffer{};
  const char* const end = fmt::format_to(buffer.data(), "{}", value);
  std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  int exponent = 0;
  if (const std::size_t e = text.find('e'); e != std::string_view::npos) {
    std::string_view exponent_text = text.substr(e + 1);
    const bool negative_exponent = exponent_text.front() == '-';
    if (exponent_text.front() == '-' || exponent_text.front() == '+') exponent_text.remove_prefix(1);
    for (const char c : exponent_text) exponent = exponent * 10 + (c - '0');
    if (negative_exponent) exponent = -exponent;
    text = text.substr(0, e);
  }
  std::string digits;
  int point = static_cast<int>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      point = static_cast<int>(i);
    } else {
      digits += text[i];
    }
  }
  // "0.001" and "100" carry zeros that are no digits of the shortest form.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {negative, std::string(1, '0'), 1};
  const std::size_t last = digits.find_last_not_of('0');
  return {negative, digits.substr(first, last + 1 - first), point + exponent - static_cast<int>(first)};
}

}  // namespace base

// Text helpers for messages and numbers that must read the same whatever the process locale, and
// the percent-decoding that links and their query items share.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace base {

// `text` in double quotes with backslash escapes (\" \\ \n \r \t, \0 where `nul_as_zero`, other
// controls as \u{hex}), the way paths and names appear inside messages and logs.
[[nodiscard]] std::string quoted(std::string_view text, bool nul_as_zero = true);
void append_quoted(std::string& out, std::string_view text, bool nul_as_zero = true);

// `text` with each "%" and two hex digits (either case) replaced by the byte they stand for. A "%"
// without two hex digits after it stays as it is, as browsers leave it; the result may be any
// bytes, UTF-8 or not.
[[nodiscard]] std::string percent_decode(std::string_view text);

// The shortest decimal digits that read back as the same float: value = 0.digits x 10^point,
// with a sign. "0" for zero. Each caller lays the digits out in its own notation.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  int point = 0;  // digits before the decimal point; may be negative or past the digits
};

// `value` must be finite.
[[nodiscard]] ShortestDigits shortest_digits(float value);

// std::from_chars for floating point in its general format, which Apple's libc++ lacks: an
// optional minus, then digits with an optional point and exponent, or "inf", "infinity", "nan",
// "nan(chars)" in any case; correctly rounded, whatever the process locale. As there, `ptr` is
// where reading stopped, and a number beyond the type's range gives
// std::errc::result_out_of_range with `value` left as it was.
std::from_chars_result from_chars(const char* first, const char* last, double& value);
std::from_chars_result from_chars(const char* first, const char* last, float& value);

}  // namespace base

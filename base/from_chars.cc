// std::from_chars for floating point, which Apple's libc++ does not have, built on the C
// library's correctly rounded strtod_l and strtof_l in the "C" locale. The text is checked first
// against from_chars's own grammar, so that what strtod reads beyond it (leading blanks, a plus
// sign, hexadecimal) is refused here as there.
#include <stdlib.h>
#if defined(__APPLE__)
#include <xlocale.h>
#else
#include <locale.h>
#endif

#include <cmath>
#include <limits>
#include <string>

#include "base/text.h"

namespace base {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_word(const char* first, const char* last, std::string_view word) {
  if (static_cast<std::size_t>(last - first) < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = first[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != word[i]) return false;
  }
  return true;
}

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

double parse(const std::string& text, double /*type*/) {
  return strtod_l(text.c_str(), nullptr, c_locale());
}
float parse(const std::string& text, float /*type*/) {
  return strtof_l(text.c_str(), nullptr, c_locale());
}

template <class Float>
std::from_chars_result read(const char* first, const char* last, Float& value) {
  const char* at = first;
  const bool negative = at != last && *at == '-';
  if (negative) ++at;
  // Infinity and not-a-number, in any case; "nan(chars)" only with its closing parenthesis.
  if (starts_with_word(at, last, "inf")) {
    at += starts_with_word(at, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<Float>::infinity() : std::numeric_limits<Float>::infinity();
    return {at, std::errc()};
  }
  if (starts_with_word(at, last, "nan")) {
    at += 3;
    if (at != last && *at == '(') {
      const char* close = at + 1;
      while (close != last && (is_digit(*close) || *close == '_' || (*close >= 'a' && *close <= 'z') ||
                               (*close >= 'A' && *close <= 'Z'))) {
        ++close;
      }
      if (close != last && *close == ')') at = close + 1;
    }
    value = std::copysign(std::numeric_limits<Float>::quiet_NaN(), negative ? Float{-1} : Float{1});
    return {at, std::errc()};
  }
  // Digits with an optional point, at least one digit in all; then an exponent, taken only when
  // it has digits.
  bool nonzero = false;
  std::size_t digits = 0;
  for (; at != last && is_digit(*at); ++at, ++digits) nonzero = nonzero || *at != '0';
  if (at != last && *at == '.') {
    ++at;
    for (; at != last && is_digit(*at); ++at, ++digits) nonzero = nonzero || *at != '0';
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  if (at != last && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
    if (exponent != last && is_digit(*exponent)) {
      while (exponent != last && is_digit(*exponent)) ++exponent;
      at = exponent;
    }
  }
  const Float parsed = parse(std::string(first, at), Float());
  // Beyond the range: an infinity from finite digits, or zero from digits that are not all zero.
  if (std::isinf(parsed) || (parsed == 0 && nonzero)) return {at, std::errc::result_out_of_range};
  value = parsed;
  return {at, std::errc()};
}

}  // namespace

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return read(first, last, value);
}

std::from_chars_result from_chars(const char* first, const char* last, float& value) {
  return read(first, last, value);
}

}  // namespace base

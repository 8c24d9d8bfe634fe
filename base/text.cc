#include "base/text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace base {

void append_quoted(std::string& out, std::string_view text, bool nul_as_zero) {
  constexpr std::string_view hex = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 && nul_as_zero) {
          out += "\\0";
        } else if (byte < 0x20 || byte == 0x7F) {
          out += "\\u{";
          if (byte >= 0x10) out += hex[byte >> 4];
          out += hex[byte & 0x0F];
          out += '}';
        } else {
          out += c;
        }
      }
    }
  }
  out += '"';
}

std::string quoted(std::string_view text, bool nul_as_zero) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text, nul_as_zero);
  return out;
}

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

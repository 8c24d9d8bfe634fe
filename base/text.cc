/*
 * Turns raw bytes into a double-quoted, backslash-escaped form for messages, and undoes
 * percent-encoding; quoted only reserves space and hands the work to append_quoted, which writes
 * into a caller's string so that several pieces can share one buffer.
 */
#include "base/text.h"

namespace base {

void append_quoted(std::string& out, std::string_view text, bool nul_as_zero) {
  constexpr std::string_view kHex = "0123456789abcdef";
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
          if (byte >= 0x10) out += kHex[byte >> 4];
          out += kHex[byte & 0x0F];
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
  // Two extra bytes for the quotes; escapes may still grow the string past this.
  out.reserve(text.size() + 2);
  append_quoted(out, text, nul_as_zero);
  return out;
}

std::string percent_decode(std::string_view text) {
  const auto hex_value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" needs two more characters after it, so a trailing "%4" or a "%zz" falls through and is
    // copied byte by byte.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

}  // namespace base

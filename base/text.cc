#include "base/text.h"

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

}  // namespace base

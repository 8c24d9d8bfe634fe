// Linux stand-in for Foundation's NSURL (see ns_url.h).
#include "foundation/ns_url.h"

#include <cstddef>
#include <cstdint>

namespace {

// Well-formed UTF-8 (Unicode's table 3-7): no overlong forms, surrogates or code points above
// U+10FFFF. Checked here rather than through ICU, which the launcher does not load for a link.
bool is_valid_utf8(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[offset]);
    if (byte < 0x80) {
      ++offset;
      continue;
    }
    std::size_t continuations = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
      continuations = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      continuations = 2;
      if (byte == 0xE0) low = 0xA0;
      if (byte == 0xED) high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      continuations = 3;
      if (byte == 0xF0) low = 0x90;
      if (byte == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - offset <= continuations) return false;
    for (std::size_t k = 1; k <= continuations; ++k) {
      const auto next = static_cast<std::uint8_t>(text[offset + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    offset += continuations + 1;
  }
  return true;
}

bool has_byte_outside_urls(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::optional<NSURL> NSURL::URLWithString(std::string_view string) {
  if (string.empty() || has_byte_outside_urls(string) || !is_valid_utf8(string)) return std::nullopt;
  return NSURL(std::string(string));
}

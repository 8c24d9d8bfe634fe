// Linux stand-in for Foundation's NSURL (see ns_url.h).
#include "foundation/ns_url.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace {

bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 code_point = 0;
    U8_NEXT(bytes, offset, length, code_point);
    if (code_point < 0) return false;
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

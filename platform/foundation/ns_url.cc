// Linux stand-in for Foundation's NSURL (see ns_url.h).
#include "foundation/ns_url.h"

#include "base/utf8.h"

namespace {

bool has_byte_outside_urls(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::optional<NSURL> NSURL::URLWithString(std::string_view string) {
  // Checked with base's UTF-8 rules rather than through ICU, which the launcher does not load for
  // a link.
  if (string.empty() || has_byte_outside_urls(string) || !base::is_valid_utf8(string)) return std::nullopt;
  return NSURL(std::string(string));
}

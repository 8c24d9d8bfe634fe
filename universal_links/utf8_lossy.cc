#include "utf8_lossy.h"

#include <cstddef>
#include <cstdint>

namespace universal_links {
namespace {

struct Lead {
  std::size_t continuations;  // 0 for a byte that cannot start a sequence
  std::uint8_t first_low;     // the range the first continuation byte must lie in
  std::uint8_t first_high;
};

// The lead bytes of well-formed UTF-8 (Unicode's table 3-7); the narrowed first ranges keep out
// overlong forms, surrogates and code points above U+10FFFF.
Lead lead_of(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[offset]);
    if (byte < 0x80) {
      out.push_back(bytes[offset++]);
      continue;
    }
    const Lead lead = lead_of(byte);
    std::size_t length = 1;
    bool complete = lead.continuations > 0;
    for (std::size_t k = 0; complete && k < lead.continuations; ++k) {
      if (offset + length >= bytes.size()) {
        complete = false;
        break;
      }
      const auto next = static_cast<std::uint8_t>(bytes[offset + length]);
      const std::uint8_t low = k == 0 ? lead.first_low : 0x80;
      const std::uint8_t high = k == 0 ? lead.first_high : 0xBF;
      if (next < low || next > high) {
        complete = false;
        break;
      }
      ++length;
    }
    // An ill-formed sequence is replaced as a whole up to the first byte that breaks it (the
    // maximal subpart), which stays to be read again.
    if (complete) {
      out.append(bytes.substr(offset, length));
    } else {
      out.append(kReplacement);
    }
    offset += length;
  }
  return out;
}

}  // namespace universal_links

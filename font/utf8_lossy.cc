#include "utf8_lossy.h"

#include <cstddef>
#include <cstdint>

#include <simdjson.h>

namespace font_lib {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

struct Lead {
  std::size_t continuation_count = 0;  // 0: the byte cannot start a sequence
  std::uint8_t lowest_second = 0x80;
  std::uint8_t highest_second = 0xBF;
};

// Tighter bounds on the second byte rule out overlong forms, surrogates and values past U+10FFFF.
Lead lead_of(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1};
  if (byte == 0xE0) return {2, 0xA0};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2};
  if (byte == 0xF0) return {3, 0x90};
  if (byte >= 0xF1 && byte <= 0xF3) return {3};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  if (simdjson::validate_utf8(bytes.data(), bytes.size())) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + 16);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      text += bytes[i++];
      continue;
    }
    const Lead lead = lead_of(byte);
    std::size_t end = i + 1;
    bool complete = lead.continuation_count > 0;
    for (std::size_t k = 0; k < lead.continuation_count; ++k, ++end) {
      const std::uint8_t low = k == 0 ? lead.lowest_second : 0x80;
      const std::uint8_t high = k == 0 ? lead.highest_second : 0xBF;
      complete = end < bytes.size() && static_cast<std::uint8_t>(bytes[end]) >= low &&
                 static_cast<std::uint8_t>(bytes[end]) <= high;
      if (!complete) break;
    }
    if (complete) {
      text.append(bytes.substr(i, end - i));
    } else {
      // The lead and the continuation bytes that fitted so far make one ill-formed subsequence;
      // the byte that broke it starts over.
      text += REPLACEMENT;
    }
    i = end;
  }
  return text;
}

}  // namespace font_lib

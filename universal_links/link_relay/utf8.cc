/*
 * Checks the UTF-8 sequence at an offset: the lead byte sets the count of continuation bytes and
 * the first one's range, and reading stops at a byte out of range or at the text's end.
 */
#include "link_relay/utf8.h"

#include <cstdint>

namespace link_relay {

std::size_t utf8_sequence_length(std::string_view text, std::size_t offset, std::size_t* maximal_subpart) noexcept {
  // offset must be below text.size(), since the lead byte is read without a bounds check.
  const auto byte = static_cast<std::uint8_t>(text[offset]);
  if (byte < 0x80) return 1;
  std::size_t continuations = 0;
  // The narrowed first ranges keep out overlong forms, surrogates and code points past U+10FFFF.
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
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < continuations; ++k, ++length) {
    if (offset + length >= text.size()) break;
    const auto next = static_cast<std::uint8_t>(text[offset + length]);
    if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) break;
  }
  // E2 82 at the text's end: 82 passes, then the end stops the loop at length 2, so 0 is returned
  // and 2 written. Lead bytes 80–C1 and F5–FF keep zero continuations and give a subpart of 1.
  if (continuations > 0 && length == continuations + 1) return length;
  if (maximal_subpart != nullptr) *maximal_subpart = length;
  return 0;
}

}  // namespace link_relay

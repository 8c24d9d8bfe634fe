#include "text_tools/utf8.h"

namespace TextTools {
namespace {

struct Lead {
  int continuations;    // bytes that must follow
  std::uint32_t value;  // the lead byte's payload bits
  unsigned char low;    // allowed range of the first continuation byte; narrower than 80..BF
  unsigned char high;   // where it rules out overlong forms, surrogates and values past U+10FFFF
};

// Well-formed byte sequences as the Unicode standard tabulates them; -1 continuations marks a
// byte that cannot start a sequence.
Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {0, byte, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu, 0x80, 0xBF};
  if (byte == 0xE0) return {2, byte & 0x0Fu, 0xA0, 0xBF};
  if (byte == 0xED) return {2, byte & 0x0Fu, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, byte & 0x0Fu, 0x80, 0xBF};
  if (byte == 0xF0) return {3, byte & 0x07u, 0x90, 0xBF};
  if (byte == 0xF4) return {3, byte & 0x07u, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, byte & 0x07u, 0x80, 0xBF};
  return {-1, 0, 0, 0};
}

}  // namespace

std::vector<std::uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<std::uint32_t> codepoints;
  codepoints.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Lead lead = LeadOf(static_cast<unsigned char>(text[i++]));
    if (lead.continuations < 0) {
      codepoints.push_back(kReplacementCharacter);
      continue;
    }
    std::uint32_t value = lead.value;
    bool complete = true;
    for (int k = 0; k < lead.continuations; ++k) {
      const unsigned char low = k == 0 ? lead.low : 0x80;
      const unsigned char high = k == 0 ? lead.high : 0xBF;
      // A byte that does not fit ends the ill-formed part without being consumed, so that it can
      // start the next sequence.
      const bool fits = i < text.size() && static_cast<unsigned char>(text[i]) >= low &&
                        static_cast<unsigned char>(text[i]) <= high;
      if (!fits) {
        complete = false;
        break;
      }
      value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
      ++i;
    }
    codepoints.push_back(complete ? value : kReplacementCharacter);
  }
  return codepoints;
}

}  // namespace TextTools

#include "url/input.h"

#include <cstdint>
#include <cstring>

namespace url::detail {
namespace {

constexpr bool is_tab_or_newline(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Eight bytes, none of them a control character or non-ASCII, need no further look.
bool is_plain_word(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  return ((word & kHighBits) | below_space) == 0;
}

// Length of the well-formed UTF-8 sequence at `text[i]` (lead byte >= 0x80), or 0 with
// `bad_length` set to the maximal ill-formed subpart, which becomes one U+FFFD.
std::size_t utf8_sequence(std::string_view text, std::size_t i, std::size_t& bad_length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    bad_length = 1;
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const bool ok = i + k < text.size() && byte(i + k) >= (k == 1 ? low : 0x80) && byte(i + k) <= (k == 1 ? high : 0xBF);
    if (!ok) {
      bad_length = k;
      return 0;
    }
  }
  return length;
}

}  // namespace

std::string_view prepare_input(std::string_view raw, std::string& storage) {
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);

  std::size_t i = 0;
  while (i < raw.size()) {
    if (i + 8 <= raw.size() && is_plain_word(raw.data() + i)) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      if (is_tab_or_newline(c)) break;
      ++i;
      continue;
    }
    std::size_t bad_length = 0;
    const std::size_t length = utf8_sequence(raw, i, bad_length);
    if (length == 0) break;
    i += length;
  }
  if (i == raw.size()) return raw;

  storage.clear();
  storage.reserve(raw.size() + 8);
  storage.append(raw.data(), i);
  while (i < raw.size()) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      if (!is_tab_or_newline(c)) storage.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t bad_length = 0;
    const std::size_t length = utf8_sequence(raw, i, bad_length);
    if (length == 0) {
      storage.append("\xEF\xBF\xBD");
      i += bad_length;
    } else {
      storage.append(raw.data() + i, length);
      i += length;
    }
  }
  return storage;
}

}  // namespace url::detail

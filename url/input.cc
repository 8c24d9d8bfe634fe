/*
 * Trims the input, then scans for a tab, LF, CR or ill-formed UTF-8 without copying anything. Only
 * at the first such byte does it copy the clean prefix into `storage` and rewrite the rest,
 * dropping tabs and newlines and writing U+FFFD for each bad sequence. Input that needs only
 * trimming costs one pass and no allocation.
 */
#include "url/input.h"

#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace url::detail {
namespace {

constexpr bool is_tab_or_newline(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Eight bytes, none of them a control character or non-ASCII, need no further look.
bool is_plain_word(const char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  // A byte below 0x20 borrows when 0x20 is subtracted, so its high bit ends up set; the ~word mask
  // clears that bit for bytes already at 0x80 or above, which the first term of the return rejects
  // anyway.
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  return ((word & kHighBits) | below_space) == 0;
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
    const base::DecodedCodePoint decoded = base::decode_code_point(raw, i);
    // Ill-formed UTF-8 also ends the fast scan, since it has to be replaced in the copy.
    if (!decoded.valid) break;
    i += decoded.length;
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
    const base::DecodedCodePoint decoded = base::decode_code_point(raw, i);
    if (decoded.valid) {
      storage.append(raw.data() + i, decoded.length);
    } else {
      base::append_utf8(storage, base::kReplacementCharacter);
    }
    i += decoded.length;
  }
  return storage;
}

}  // namespace url::detail

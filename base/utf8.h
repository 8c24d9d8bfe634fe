// UTF-8 as the whole system reads it: strict (no overlong forms, no surrogates, nothing above
// U+10FFFF), and where bytes are not UTF-8, each maximal ill-formed subsequence stands for one
// U+FFFD, the way browsers and the URL Standard decode. One decoder serves every caller, so a
// change to how bad bytes are treated is one edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

struct DecodedCodePoint {
  std::uint32_t value = kReplacementCharacter;  // U+FFFD when not valid
  std::size_t length = 1;                       // bytes taken; never 0 within the text
  bool valid = false;
};

// The code point that starts at byte `at` (< text.size()). An ill-formed sequence takes its lead
// and the continuation bytes that fitted; the byte that broke it starts the next one.
[[nodiscard]] DecodedCodePoint decode_code_point(std::string_view text, std::size_t at);

// Every code point of `text`, with U+FFFD for each ill-formed part.
[[nodiscard]] std::vector<std::uint32_t> decode_utf8(std::string_view text);

// `bytes` with each ill-formed part replaced by U+FFFD; valid text comes back unchanged.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Offset of the first byte that starts an ill-formed sequence, or nothing when all is valid.
[[nodiscard]] std::optional<std::size_t> first_invalid_utf8_byte(std::string_view text);

// Appends the UTF-8 form of `code_point`; a surrogate or a value past U+10FFFF appends U+FFFD.
void append_utf8(std::string& out, std::uint32_t code_point);
// The same in UTF-16: a code point past U+FFFF as a surrogate pair.
void append_utf16(std::u16string& out, std::uint32_t code_point);

// Unicode's White_Space property.
[[nodiscard]] bool is_white_space(std::uint32_t code_point);

// `text` without white space at either end; an ill-formed byte is not white space.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace base

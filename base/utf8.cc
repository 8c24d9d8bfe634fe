/*
 * Decodes, validates, repairs and encodes UTF-8, with every reader going through decode_code_point
 * and its per-lead-byte table from lead_of. Validation skips ASCII runs with ascii_prefix and
 * decodes only the sequences between them; utf8_lossy and decode_utf8 advance by the bytes each
 * decoded sequence took, so one ill-formed part becomes one U+FFFD. The encoders turn surrogates
 * and values past U+10FFFF into U+FFFD before choosing how many bytes or units to write.
 */
#include "base/utf8.h"

#include <cstring>

namespace base {
namespace {

struct Lead {
  std::size_t continuations = 0;  // 0 for a byte that cannot start a sequence (or ASCII)
  std::uint32_t payload = 0;
  // The second byte's bounds are tighter than 80..BF where they rule out overlong forms,
  // surrogates and values past U+10FFFF; the Unicode standard tabulates them.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

// A byte with no case here, 80..C1 (continuations and the overlong leads C0, C1) or F5..FF, gets
// zero continuations and cannot start a sequence. E0 needs A0..BF next so no three-byte form falls
// below U+0800; ED stops at 9F to exclude D800..DFFF; F0 needs 90 and F4 stops at 8F, keeping
// four-byte values within U+10000..U+10FFFF.
Lead lead_of(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, byte & 0x1Fu};
  if (byte == 0xE0) return {2, byte & 0x0Fu, 0xA0};
  if (byte == 0xED) return {2, byte & 0x0Fu, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, byte & 0x0Fu};
  if (byte == 0xF0) return {3, byte & 0x07u, 0x90};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, byte & 0x07u};
  if (byte == 0xF4) return {3, byte & 0x07u, 0x80, 0x8F};
  return {};
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Length of the leading run of ASCII bytes, eight at a time. Nearly every text the system sees
// (agent answers of many megabytes, paths, links) is mostly ASCII, so this keeps the checks near
// memory speed without a SIMD library, which the launcher could not load cheaply at start-up.
std::size_t ascii_prefix(std::string_view text, std::size_t at) {
  // Each 0x80 in the mask tests one byte's high bit; memcpy reads the eight bytes whatever their
  // alignment.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  while (at + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    if ((word & kHighBits) != 0) break;
    at += 8;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace

DecodedCodePoint decode_code_point(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (first < 0x80) return {first, 1, true};
  const Lead lead = lead_of(first);
  if (lead.continuations == 0) return {};
  std::uint32_t value = lead.payload;
  std::size_t end = at + 1;
  // Only the first continuation uses the lead's tighter bounds. On a missing or out-of-range byte
  // the result covers the bytes read so far: E2 82 at the end gives length 2, while E2 41 gives
  // length 1 and 41 is decoded next. For E2 82 AC the value grows 02, then 82, then 20AC.
  for (std::size_t k = 0; k < lead.continuations; ++k, ++end) {
    const unsigned char low = k == 0 ? lead.low : 0x80;
    const unsigned char high = k == 0 ? lead.high : 0xBF;
    if (end >= text.size()) return {kReplacementCharacter, end - at, false};
    const auto next = static_cast<unsigned char>(text[end]);
    if (next < low || next > high) return {kReplacementCharacter, end - at, false};
    value = (value << 6) | (next & 0x3Fu);
  }
  return {value, end - at, true};
}

std::vector<std::uint32_t> decode_utf8(std::string_view text) {
  std::vector<std::uint32_t> code_points;
  // Each code point takes at least one byte, so the byte count bounds the result.
  code_points.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint decoded = decode_code_point(text, i);
    code_points.push_back(decoded.value);
    i += decoded.length;
  }
  return code_points;
}

std::string utf8_lossy(std::string_view bytes) {
  // Nearly every text is valid, and that case is a copy.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  // Sixteen spare bytes, as each U+FFFD takes three bytes where the ill-formed part took at least
  // one.
  text.reserve(bytes.size() + 16);
  for (std::size_t i = 0; i < bytes.size();) {
    const DecodedCodePoint decoded = decode_code_point(bytes, i);
    if (decoded.valid) {
      text.append(bytes.substr(i, decoded.length));
    } else {
      text += kReplacementUtf8;
    }
    i += decoded.length;
  }
  return text;
}

bool is_valid_utf8(std::string_view text) { return !first_invalid_utf8_byte(text).has_value(); }

std::optional<std::size_t> first_invalid_utf8_byte(std::string_view text) {
  // The loop alternates: skip an ASCII run, then decode one multi-byte sequence and return its
  // start if it is ill-formed.
  for (std::size_t i = ascii_prefix(text, 0); i < text.size(); i = ascii_prefix(text, i)) {
    const DecodedCodePoint decoded = decode_code_point(text, i);
    if (!decoded.valid) return i;
    i += decoded.length;
  }
  return std::nullopt;
}

void append_utf16(std::u16string& out, std::uint32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    code_point = kReplacementCharacter;
  }
  if (code_point < 0x10000) {
    out += static_cast<char16_t>(code_point);
    return;
  }
  // Example: U+1F600 less 0x10000 is 0xF600, whose top ten bits 0x3D and low ten bits 0x200 give
  // D83D DE00.
  code_point -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (code_point >> 10));
  out += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    code_point = kReplacementCharacter;
  }
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  // begin at text.size() means no kept code point yet; end follows the end of the last kept one,
  // so white space between kept code points stays.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint decoded = decode_code_point(text, i);
    if (!decoded.valid || !is_white_space(decoded.value)) {
      if (begin == text.size()) begin = i;
      end = i + decoded.length;
    }
    i += decoded.length;
  }
  // Empty or all white space: an empty view at the end of text.
  if (begin == text.size()) return text.substr(text.size());
  return text.substr(begin, end - begin);
}

}  // namespace base

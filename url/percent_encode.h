// Percent-encoding with the URL Standard's encode sets (decoding is base::percent_decode).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace url::detail {

// Each set contains the one before it plus a few code points, except SpecialQuery, which
// extends Query, and Fragment, which extends C0Control. Every byte of 0x7F and above is in
// every set, so non-ASCII text is always written as its UTF-8 bytes.
enum class EncodeSet : std::uint8_t {
  C0Control = 1U << 0,
  Fragment = 1U << 1,
  Query = 1U << 2,
  SpecialQuery = 1U << 3,
  Path = 1U << 4,
  Userinfo = 1U << 5,
};

// Bytes that end a component, so that scanning for the end and encoding is one pass.
enum class Delimiters : std::uint8_t {
  None = 0,
  Hash = 1,                // "#" ends a query
  PathSegment = 2,         // "/", "?", "#"
  SpecialPathSegment = 3,  // "/", "\\", "?", "#"
};

// Appends `text` up to its first delimiter to `out`, writing every byte of `set` as "%XX"
// (upper-case hex), and returns the delimiter's index (or the size of `text`).
// `text` must be valid UTF-8 (the parser repairs its input first).
std::size_t append_percent_encoded(std::string& out, std::string_view text, EncodeSet set,
                                   Delimiters until = Delimiters::None);

// Appends `value` in decimal: ports and IPv4 parts are written without going through a locale.
void append_decimal(std::string& out, std::uint64_t value);

[[nodiscard]] constexpr bool is_ascii_hex_digit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

[[nodiscard]] constexpr unsigned hex_value(char c) noexcept {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

}  // namespace url::detail

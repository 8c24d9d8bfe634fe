// Punycode (RFC 3492), the encoding of "xn--" labels, without the prefix.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

// `ascii` is the label after "xn--". Digits are read case-insensitively; a "-" that starts
// `ascii` is no delimiter (RFC 3492), so it is read as a digit and fails. Fails on a non-basic
// code point before the last "-", a bad digit, a truncated number, an overflow or a result
// beyond U+10FFFF. Takes O(n log n) time, as does the encoding.
[[nodiscard]] std::optional<std::u32string> punycode_decode(std::string_view ascii);

// Appends the encoding of `label` to `out`; fails only when a count overflows.
[[nodiscard]] bool punycode_encode(std::u32string_view label, std::string& out);

}  // namespace url::detail

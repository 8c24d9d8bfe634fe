// The parser's view of its input: trimmed, without tabs and newlines, valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace url::detail {

// Strips leading and trailing C0 controls and spaces, removes every tab, LF and CR, and
// replaces ill-formed UTF-8 with U+FFFD as a browser's decoder would. Returns a view of `raw`
// when nothing but trimming was needed (the common case), otherwise a view of `storage`.
[[nodiscard]] std::string_view prepare_input(std::string_view raw, std::string& storage);

}  // namespace url::detail

// The preview text is UTF-8 (family names arrive as FreeType gives them, as raw bytes).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace TextTools {

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The code points of `text`. Each maximal ill-formed part (a stray continuation byte, a sequence
// cut short, an overlong form, a surrogate, anything above U+10FFFF) gives one U+FFFD.
[[nodiscard]] std::vector<std::uint32_t> DecodeUtf8(std::string_view text);

}  // namespace TextTools

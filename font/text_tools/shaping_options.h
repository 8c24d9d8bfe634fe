// Direction, script and language of a text to shape, as small integers, and their HarfBuzz forms.
// Left unset, HarfBuzz guesses all three from the text.
#pragma once

#include <hb.h>

#include <cstdint>

namespace TextTools {

enum class Direction : std::uint8_t { Unset = 0, LeftToRight, RightToLeft, TopToBottom, BottomToTop };

// ISO 15924 scripts, in this order.
enum class Script : std::uint8_t {
  Unset = 0,
  Arab, Armn, Bali, Beng, Cyrl, Deva, Geor, Grek, Gujr, Guru, Hang, Hani, Hebr, Hira, Java,
  Knda, Kana, Khmr, Laoo, Latn, Mlym, Mymr, Talu, Orya, Lana, Taml, Telu, Thai, Tibt,
};

// A language code with its ASCII letters packed into the integer, first letter most significant
// ("en" is 0x656E); 0 is unset.
enum class Language : std::uint32_t {};

[[nodiscard]] hb_direction_t toHarfBuzz(Direction direction);
// Scripts outside the list give Zzzz, the code of an uncoded script.
[[nodiscard]] hb_script_t toHarfBuzz(Script script);
// Codes outside the supported list give no language.
[[nodiscard]] hb_language_t toHarfBuzz(Language language);

}  // namespace TextTools

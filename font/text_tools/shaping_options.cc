/*
 * Maps the small Direction, Script and Language values to HarfBuzz's types. Scripts index a tag
 * table one position behind the enum, and languages are unpacked from their packed integer into
 * letters and looked up in a fixed list of supported codes.
 */
#include "text_tools/shaping_options.h"

#include <array>
#include <string>
#include <string_view>

namespace TextTools {
namespace {

// Same order as the Script enum after Unset: Script::Arab (1) reads entry 0, Script::Tibt (29)
// entry 28.
constexpr std::array<hb_tag_t, 29> kScriptTags = {
    HB_TAG('A', 'r', 'a', 'b'), HB_TAG('A', 'r', 'm', 'n'), HB_TAG('B', 'a', 'l', 'i'),
    HB_TAG('B', 'e', 'n', 'g'), HB_TAG('C', 'y', 'r', 'l'), HB_TAG('D', 'e', 'v', 'a'),
    HB_TAG('G', 'e', 'o', 'r'), HB_TAG('G', 'r', 'e', 'k'), HB_TAG('G', 'u', 'j', 'r'),
    HB_TAG('G', 'u', 'r', 'u'), HB_TAG('H', 'a', 'n', 'g'), HB_TAG('H', 'a', 'n', 'i'),
    HB_TAG('H', 'e', 'b', 'r'), HB_TAG('H', 'i', 'r', 'a'), HB_TAG('J', 'a', 'v', 'a'),
    HB_TAG('K', 'n', 'd', 'a'), HB_TAG('K', 'a', 'n', 'a'), HB_TAG('K', 'h', 'm', 'r'),
    HB_TAG('L', 'a', 'o', 'o'), HB_TAG('L', 'a', 't', 'n'), HB_TAG('M', 'l', 'y', 'm'),
    HB_TAG('M', 'y', 'm', 'r'), HB_TAG('T', 'a', 'l', 'u'), HB_TAG('O', 'r', 'y', 'a'),
    HB_TAG('L', 'a', 'n', 'a'), HB_TAG('T', 'a', 'm', 'l'), HB_TAG('T', 'e', 'l', 'u'),
    HB_TAG('T', 'h', 'a', 'i'), HB_TAG('T', 'i', 'b', 't'),
};

constexpr std::array<std::string_view, 28> kLanguages = {
    "ar", "bn", "bo", "el", "en", "gu", "he", "hi", "hy", "ja", "jv", "ka", "km", "kn",
    "ko", "lo", "ml", "my", "or", "pa", "ru", "ta", "te", "th", "zh", "ban", "khb", "kkh",
};

// Peels bytes off the low end and prepends each, so 0x656E gives "en"; leading zero bytes are
// dropped, and 0 yields no letters, which no entry matches.
std::string unpack(std::uint32_t packed) {
  std::string code;
  for (; packed != 0; packed >>= 8) code.insert(code.begin(), static_cast<char>(packed & 0xFF));
  return code;
}

}  // namespace

hb_direction_t toHarfBuzz(Direction direction) {
  switch (direction) {
    case Direction::LeftToRight: return HB_DIRECTION_LTR;
    case Direction::RightToLeft: return HB_DIRECTION_RTL;
    case Direction::TopToBottom: return HB_DIRECTION_TTB;
    case Direction::BottomToTop: return HB_DIRECTION_BTT;
    // Unset, and any value outside the enumerators, falls through to HB_DIRECTION_INVALID.
    case Direction::Unset: break;
  }
  return HB_DIRECTION_INVALID;
}

hb_script_t toHarfBuzz(Script script) {
  const auto index = static_cast<std::size_t>(script);
  // Unset (0) and values past the table's 29 entries give HB_SCRIPT_UNKNOWN.
  if (index == 0 || index > kScriptTags.size()) return HB_SCRIPT_UNKNOWN;
  return static_cast<hb_script_t>(kScriptTags[index - 1]);
}

hb_language_t toHarfBuzz(Language language) {
  const std::string code = unpack(static_cast<std::uint32_t>(language));
  for (const std::string_view supported : kLanguages) {
    // Only a listed code reaches HarfBuzz, which is given its explicit length.
    if (code == supported) return hb_language_from_string(code.data(), static_cast<int>(code.size()));
  }
  return HB_LANGUAGE_INVALID;
}

}  // namespace TextTools

/*
 * Checks utf8_lossy, which keeps well-formed UTF-8 as it is and replaces each maximal ill-formed
 * subpart with one U+FFFD, and append_utf16, which appends one unit, a surrogate pair above
 * U+FFFF, or U+FFFD for a surrogate or a value past U+10FFFF.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace base {
namespace {

constexpr const char* R = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Lossy, EachMaximalIllFormedSubpartBecomesOneReplacement) {
  // A std::string, so that r + r and "a" + r concatenate; R alone is a pointer.
  const std::string r = R;
  // E0 80 80 gives three replacements: 80 cannot follow E0, so each byte is a subpart of its own,
  // while E2 82 before A is one started sequence.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"Caf\xC3\xA9 \xF0\x9F\x98\x80", "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC3", r},                                   // cut off at the end
      {"\xE2\x82" "A", r + "A"},                     // a started sequence counts once
      {"\xF0\x9F\x98" "x", r + "x"},
      {"\xE0\x80\x80", r + r + r},                   // overlong
      {"\xC0\xAF", r + r},
      {"\xED\xA0\x80", r + r + r},                   // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},           // past U+10FFFF
      {"\x80\xBF", r + r},                           // stray continuation bytes
      {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + r},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(utf8_lossy(bytes), text) << bytes;
}

TEST(Utf16, CodePointsPastTheBmpBecomePairsAndNonCharactersReplacement) {
  const std::vector<std::pair<std::uint32_t, std::u16string>> cases{
      {0x41, u"A"},
      {0xE9, u"\u00E9"},
      {0xFFFF, u"\uFFFF"},
      {0x10000, u"\xD800\xDC00"},
      {0x1D11E, u"\xD834\xDD1E"},
      {0x10FFFF, u"\xDBFF\xDFFF"},
      {0xD800, u"\uFFFD"},
      {0x110000, u"\uFFFD"},
  };
  for (const auto& [code_point, units] : cases) {
    // The leading "x" shows that the call appends after what is there.
    std::u16string out = u"x";
    append_utf16(out, code_point);
    EXPECT_EQ(out, u"x" + units) << code_point;
  }
}

}  // namespace
}  // namespace base

/*
 * Checks how font_lib::get_font_from_bindings_font copies a bindings::Font into a font_lib::Font.
 * Every field is copied, and weight and stretch keep only their low bits. Axis numbers are rounded
 * from double to the nearest float. Any string that is not strict UTF-8 makes the call return
 * false, leave the target as it was, and write exactly one line to stderr. Each test starts from
 * SampleFont and changes only the fields it checks, so a failure points at one rule.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parsing/bindings.h"

namespace {

// No field is left at its default, so a field that is not copied shows up as a mismatch. Axes are
// built as tag, name, value, min, max, default, hidden. The second axis has a negative minimum, is
// hidden, and has the value 0.1, which has no exact double or float form.
bindings::Font SampleFont() {
  bindings::Font font;
  font.path = "/Library/Fonts/Caf\xC3\xA9.ttf";
  font.postscript = "AcmeSans-ExtraLight";
  font.family = "Acme Sans";
  font.style = "Extra Light";
  font.weight = 1000;
  font.stretch = 3;
  font.italic = true;
  font.variation_axes.push_back({"wght", "Weight", 200, 100, 900, 400, false});
  font.variation_axes.push_back({"GRAD", "Grade", 0.1, -200, 150, 0, true});
  return font;
}

// Axes are compared whole with ==, so a field of FontVariationAxis that is left out of equality
// would not be caught here.
TEST(GetFontFromBindingsFont, CopiesEveryField) {
  font_lib::Font target;
  ASSERT_TRUE(font_lib::get_font_from_bindings_font(SampleFont(), target));
  EXPECT_EQ(target.path, "/Library/Fonts/Caf\xC3\xA9.ttf");
  EXPECT_EQ(target.postscript, "AcmeSans-ExtraLight");
  EXPECT_EQ(target.family, "Acme Sans");
  EXPECT_EQ(target.style, "Extra Light");
  EXPECT_EQ(target.weight, 1000);
  EXPECT_EQ(target.stretch, 3);
  EXPECT_TRUE(target.italic);
  ASSERT_EQ(target.variation_axes.size(), 2u);
  EXPECT_EQ(target.variation_axes[0], (font_lib::FontVariationAxis{"wght", "Weight", 200, 100, 900, 400, false}));
  // 0.1 arrives as the nearest float, not as a truncation of the double.
  EXPECT_EQ(target.variation_axes[1], (font_lib::FontVariationAxis{"GRAD", "Grade", 0.1f, -200, 150, 0, true}));
}

// The inputs are 32-bit and the targets are 16-bit weight and 8-bit stretch. The cases show the
// narrowing wraps instead of clamping or failing: 0x12345 keeps 0x2345, 0x105 keeps 5, and -1
// becomes all ones in each width. Every case still has to convert successfully.
TEST(GetFontFromBindingsFont, NarrowsToTheLowBits) {
  const struct {
    std::int32_t weight;
    std::int32_t stretch;
    std::uint16_t narrowed_weight;
    std::uint8_t narrowed_stretch;
  } cases[] = {
      {1000, 9, 1000, 9},
      {0x12345, 0x105, 0x2345, 5},
      {-1, -1, 0xFFFF, 0xFF},
      {0, 0, 0, 0},
  };
  // Each case starts from a fresh SampleFont. The streamed input names the failing case in the
  // message.
  for (const auto& c : cases) {
    bindings::Font source = SampleFont();
    source.weight = c.weight;
    source.stretch = c.stretch;
    font_lib::Font target;
    ASSERT_TRUE(font_lib::get_font_from_bindings_font(source, target));
    EXPECT_EQ(target.weight, c.narrowed_weight) << c.weight;
    EXPECT_EQ(target.stretch, c.narrowed_stretch) << c.stretch;
  }
}

// Near 1.0, floats are 2^-23 apart, so 1 + 2^-24 lies exactly halfway between 1 and 1 + 2^-23. The
// extra 2^-40 puts the value just above that midpoint, so rounding to nearest gives 1 + 2^-23
// while truncation would give 1. The checks also show that a number out of float range and a NaN
// do not make the conversion fail.
TEST(GetFontFromBindingsFont, RoundsAxisNumbersToNearestFloat) {
  bindings::Font source = SampleFont();
  // Just above the midpoint between two floats: truncation would give the lower one.
  const double above_midpoint = 1.0 + 0x1p-24 + 0x1p-40;
  source.variation_axes[0].value = above_midpoint;
  // 1e300 is far beyond the largest float, so narrowing it gives infinity.
  source.variation_axes[0].min = 1e300;
  source.variation_axes[0].max = std::nan("");
  font_lib::Font target;
  ASSERT_TRUE(font_lib::get_font_from_bindings_font(source, target));
  EXPECT_EQ(target.variation_axes[0].value, 1.0f + 0x1p-23f);
  EXPECT_TRUE(std::isinf(target.variation_axes[0].min));
  EXPECT_TRUE(std::isnan(target.variation_axes[0].max));
}

// There are six cases: the four font strings, plus an axis tag and an axis name. For each one, the
// conversion must fail without writing to the target, and it must print one line that names the
// font's path and mentions UTF-8.
TEST(GetFontFromBindingsFont, RejectsTextThatIsNotUtf8) {
  const struct {
    const char* label;
    void (*spoil)(bindings::Font&);
  } fields[] = {
      {"path", [](bindings::Font& f) { f.path = "/fonts/Caf\xE9.ttf"; }},
      {"postscript", [](bindings::Font& f) { f.postscript = "Acme\xFF"; }},
      {"family", [](bindings::Font& f) { f.family = "Caf\xE9"; }},
      {"style", [](bindings::Font& f) { f.style = "Bold\xC3"; }},
      {"axis tag", [](bindings::Font& f) { f.variation_axes[1].tag = "\x80wht"; }},
      {"axis name", [](bindings::Font& f) { f.variation_axes[0].name = "\xED\xA0\x80"; }},
  };
  for (const auto& field : fields) {
    SCOPED_TRACE(field.label);
    bindings::Font source = SampleFont();
    field.spoil(source);
    font_lib::Font target;
    // This marker shows that a failed conversion leaves fields unwritten, even fields that were
    // valid.
    target.family = "untouched";
    // Capture has to start before the call and end with GetCapturedStderr, or the error line goes
    // to the console instead of into message.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(font_lib::get_font_from_bindings_font(source, target));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(target.family, "untouched");
    // The prefix uses source.path. In the "path" case that path is itself the invalid text, so the
    // message is expected to hold it byte for byte.
    const std::string prefix = "[fonts] error processing metadata of font " + source.path + ": ";
    EXPECT_TRUE(message.starts_with(prefix)) << message;
    EXPECT_NE(message.find("UTF-8"), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with("\n"));
    // The first newline must be the last character, so a message split over two lines fails here.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line only";
  }
}

// Only the family field is varied. The case with an embedded NUL is built with an explicit length,
// so the check must use the string's full size, not stop at the first zero byte. The valid cases
// include the largest four-byte sequence allowed. The invalid ones cover overlong forms,
// surrogates, values past the top of the range, a cut-off sequence, a lone continuation byte and a
// five-byte lead.
TEST(GetFontFromBindingsFont, ValidatesStrictUtf8) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {std::string("A\0B", 3), true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x82", false},          // cut short
      {"\x80", false},              // continuation without a lead
      {"\xF8\x88\x80\x80\x80", false},
  };
  // Invalid cases print the error line. stderr is captured only so that output stays off the
  // console; its content is not checked.
  for (const auto& c : cases) {
    bindings::Font source = SampleFont();
    source.family = c.text;
    font_lib::Font target;
    testing::internal::CaptureStderr();
    EXPECT_EQ(font_lib::get_font_from_bindings_font(source, target), c.valid)
        << testing::PrintToString(c.text);
    // Capture is ended on every pass so the next iteration can start a new one.
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace

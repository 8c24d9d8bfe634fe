// get_font against real fonts: Debian's URW Type 1 fonts and two variable WOFF2 fonts installed
// as npm development dependencies. Each test skips when its files are absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "parsing/axis_values.h"
#include "parsing/font.h"

namespace {

using font_lib::Font;

// Scans in order and returns the first font whose style matches exactly, or null. The pointer
// points into `fonts` and is valid only while that vector is alive and unchanged.
const Font* FindStyle(const std::vector<Font>& fonts, const std::string& style) {
  for (const Font& font : fonts) {
    if (font.style == style) return &font;
  }
  return nullptr;
}

// The test is skipped unless C059-Roman.t1 exists. Every .t1 file must produce exactly one record
// with non-empty names, default classes and no axes. The count of files read makes a folder with
// no .t1 files fail instead of passing with nothing checked.
TEST(ExternalFonts, UrwType1Fonts) {
  const std::filesystem::path folder = VEXLO_URW_TYPE1_DIR;
  if (!std::filesystem::exists(folder / "C059-Roman.t1")) GTEST_SKIP() << folder << " is absent";

  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".t1") continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    const std::vector<Font> fonts = font_lib::get_font(entry.path().string());
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_FALSE(fonts[0].family.empty());
    EXPECT_FALSE(fonts[0].style.empty());
    EXPECT_FALSE(fonts[0].postscript.empty());
    // Type 1 fonts have no OS/2 table: bold faces too get the defaults.
    EXPECT_EQ(fonts[0].weight, 400);
    EXPECT_EQ(fonts[0].stretch, 5);
    EXPECT_TRUE(fonts[0].variation_axes.empty());
  }
  EXPECT_GT(files, 0u);

  // Checks one upright face and one bold italic face by name. The italic flag must still be set
  // without an OS/2 table.
  const std::vector<Font> roman = font_lib::get_font((folder / "C059-Roman.t1").string());
  ASSERT_EQ(roman.size(), 1u);
  EXPECT_EQ(roman[0].path, (folder / "C059-Roman.t1").string());
  EXPECT_EQ(roman[0].postscript, "C059-Roman");
  EXPECT_EQ(roman[0].family, "C059");
  EXPECT_EQ(roman[0].style, "Roman");
  EXPECT_FALSE(roman[0].italic);
  const std::vector<Font> bold_italic = font_lib::get_font((folder / "C059-BdIta.t1").string());
  ASSERT_EQ(bold_italic.size(), 1u);
  EXPECT_EQ(bold_italic[0].style, "Bold Italic");
  EXPECT_TRUE(bold_italic[0].italic);
}

// What holds for every named instance of a variable font: the same axes but for their values,
// and classes taken from the instance's coordinates.
void ExpectConsistentInstances(const std::vector<Font>& fonts) {
  // An ASSERT in a void helper returns only from the helper, so the calling test goes on to its
  // own checks. Each instance's axes are compared by position with the first instance's, so all
  // instances must list their axes in the same order.
  ASSERT_FALSE(fonts.empty());
  const Font& first = fonts.front();
  for (const Font& font : fonts) {
    SCOPED_TRACE(font.style);
    EXPECT_EQ(font.path, first.path);
    EXPECT_EQ(font.family, first.family);
    EXPECT_EQ(font.postscript.find(' '), std::string::npos);
    ASSERT_EQ(font.variation_axes.size(), first.variation_axes.size());
    for (std::size_t t = 0; t < font.variation_axes.size(); ++t) {
      const auto& axis = font.variation_axes[t];
      const auto& reference = first.variation_axes[t];
      EXPECT_EQ(axis.tag, reference.tag);
      EXPECT_EQ(axis.name, reference.name);
      EXPECT_EQ(axis.min, reference.min);
      EXPECT_EQ(axis.max, reference.max);
      EXPECT_EQ(axis.default_value, reference.default_value);
      EXPECT_EQ(axis.hidden, reference.hidden);
      EXPECT_LE(axis.min, axis.value);
      EXPECT_LE(axis.value, axis.max);
      if (axis.tag == "wght") {
        // The cast truncates, so a fractional wght value such as 650.5 must give weight 650.
        EXPECT_EQ(font.weight, static_cast<std::uint16_t>(axis.value));
      }
      if (axis.tag == "wdth") {
        // wdth is a percentage. Its class is computed by the same WidthClassFromPercent the
        // library uses, so this checks consistency, not specific class numbers.
        EXPECT_EQ(font.stretch, bindings::WidthClassFromPercent(static_cast<double>(axis.value)));
      }
      if (axis.tag == "slnt") {
        EXPECT_EQ(font.italic, axis.value != 0);
      }
    }
  }
}

// ASSERT_NE comes before each dereference, so a missing style stops the test instead of reading
// through a null pointer.
TEST(ExternalFonts, RobotoFlexVariableWoff2) {
  const std::string path = VEXLO_ROBOTO_FLEX_WOFF2;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
  const std::vector<Font> fonts = font_lib::get_font(path);
  ExpectConsistentInstances(fonts);
  EXPECT_EQ(fonts.size(), 20u);

  const Font* bold = FindStyle(fonts, "Bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->family, "Roboto Flex");
  EXPECT_EQ(bold->postscript, "RobotoFlex-Bold");
  EXPECT_EQ(bold->weight, 700);
  EXPECT_FALSE(bold->italic);
  const Font* bold_italic = FindStyle(fonts, "Bold Italic");
  ASSERT_NE(bold_italic, nullptr);
  EXPECT_EQ(bold_italic->postscript, "RobotoFlex-BoldItalic");
  EXPECT_TRUE(bold_italic->italic);
}

// There are 64 named instances. The axis tags must keep the order in which the font lists them,
// with the registered lower-case tags mixed among the upper-case custom ones.
TEST(ExternalFonts, RecursiveVariableWoff2) {
  const std::string path = VEXLO_RECURSIVE_WOFF2;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
  const std::vector<Font> fonts = font_lib::get_font(path);
  ExpectConsistentInstances(fonts);
  EXPECT_EQ(fonts.size(), 64u);
  // Only the first instance is read here, because ExpectConsistentInstances has already required
  // every other instance to have the same tags in the same order.
  std::vector<std::string> tags;
  for (const auto& axis : fonts.front().variation_axes) tags.push_back(axis.tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"MONO", "CASL", "wght", "slnt", "CRSV"}));
}

}  // namespace

// Face and named-instance matching, shaping and outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.h"
#include "fixtures.h"
#include "text_tools/face_selection.h"
#include "text_tools/font.h"

namespace TextTools {
namespace {

using namespace text_tools_test;

// A request with no PostScript name needs both a family and a style. Each row lacks one of them,
// and empty strings and null pointers are refused alike, so every row must give -1.
TEST(Matching, NeedsAPostScriptNameOrFamilyAndStyle) {
  const auto bytes = ReadBytes(Fonts("collection.ttc"));
  const struct {
    const char* postscript;
    const char* family;
    const char* style;
  } refused[] = {
      {"", "Acme Trio", ""}, {nullptr, "Acme Trio", nullptr}, {"", "", "Wide"}, {nullptr, nullptr, nullptr},
  };
  // Each row goes through both the face search and the named-instance search, because both must
  // refuse it.
  for (const auto& names : refused) {
    EXPECT_EQ(Font::faceIndexMatchingNames(bytes.data(), bytes.size(), names.postscript, names.family,
                                           names.style),
              -1);
    EXPECT_EQ(Font::variationIndexMatchingNames(bytes.data(), bytes.size(), names.postscript,
                                                names.family, names.style),
              -1);
  }
}

TEST(Matching, FindsTheFaceOfACollection) {
  const auto bytes = ReadBytes(Fonts("collection.ttc"));
  // The lambda binds the collection's bytes, so each check reads as names in and face index out.
  const auto face = [&](const char* postscript, const char* family, const char* style) {
    return Font::faceIndexMatchingNames(bytes.data(), bytes.size(), postscript, family, style);
  };
  // A PostScript name alone, with the other names empty or null, is enough to pick faces 1 and 2.
  EXPECT_EQ(face("AcmeTrio-Wide", "", ""), 1);
  EXPECT_EQ(face("AcmeTrio-Plain", nullptr, nullptr), 2);
  // With no PostScript name, family and style together pick the face.
  EXPECT_EQ(face("", "Acme Trio", "Wide"), 1);
  // The PostScript name wins over family and style; an unknown one falls back to them.
  EXPECT_EQ(face("AcmeTrio-Narrow", "Acme Trio", "Wide"), 0);
  EXPECT_EQ(face("Nobody", "Acme Trio", "Plain"), 2);
  // Byte for byte and case-sensitive.
  EXPECT_EQ(face("acmetrio-wide", "", ""), -1);
  EXPECT_EQ(face("", "Acme trio", "Wide"), -1);
  // A collection has no named instances.
  EXPECT_EQ(Font::variationIndexMatchingNames(bytes.data(), bytes.size(), "AcmeTrio-Wide", "", ""), -1);
}

TEST(Matching, FindsTheNamedInstanceOfAVariableFace) {
  const auto bytes = ReadBytes(Fonts("variable.ttf"));
  const auto instance = [&](const char* postscript, const char* family, const char* style) {
    return Font::variationIndexMatchingNames(bytes.data(), bytes.size(), postscript, family, style);
  };
  // Named instances are counted from 1 here. The fixture's "Extra Light" is instance 1 and "Black
  // Condensed" is instance 3.
  EXPECT_EQ(instance("", "Acme Sans", "Black Condensed"), 3);
  EXPECT_EQ(instance("", "Acme Sans", "Extra Light"), 1);
  // "Bold" names no instance of this fixture, so the search gives -1.
  EXPECT_EQ(instance("", "Acme Sans", "Bold"), -1);
  // The face search does not look at named instances, so an instance's style name finds no face.
  EXPECT_EQ(Font::faceIndexMatchingNames(bytes.data(), bytes.size(), "", "Acme Sans", "Black Condensed"), -1);

  // Opening face 0 at instance 3 reports that instance's names through id(), which ties the
  // searched index to the names it was searched by.
  Font font(bytes.data(), bytes.size(), 0, 3);
  EXPECT_EQ(font.id().family(), "Acme Sans");
  EXPECT_EQ(font.id().style(), "Black Condensed");
}

TEST(Matching, FindsTheNamedInstanceOfAWoff2Face) {
  // The face is a system font, so the test is skipped where it is not installed.
  if (!Exists(kRecursive)) GTEST_SKIP() << kRecursive << " is not installed";
  const auto bytes = ReadBytes(kRecursive);
  Font third(bytes.data(), bytes.size(), 0, 3);
  ASSERT_TRUE(third.isOpen());
  // The third instance's names are read back from the font itself, so the search below is a round
  // trip from index to names and back.
  const std::string family = third.id().family();
  const std::string style = third.id().style();
  EXPECT_EQ(style, "Mono Casual Light");
  EXPECT_EQ(Font::variationIndexMatchingNames(bytes.data(), bytes.size(), "", family.c_str(), style.c_str()), 3);
  // "Regular" with the same family is found by the face search at face 0 rather than as an
  // instance.
  EXPECT_EQ(Font::faceIndexMatchingNames(bytes.data(), bytes.size(), "", family.c_str(), "Regular"), 0);

  // The instance changes the outlines HarfBuzz and FreeType produce.
  CodepointData input;
  // The two code points are ASCII "H" and "a", shaped at size 40.
  input.data({0x48, 0x61}).scale(40);
  Font regular(bytes.data(), bytes.size(), 0, 0);
  EXPECT_NE(third.render(input).bounds(), regular.render(input).bounds());
}

// Arbitrary text bytes are no font. The searches give -1, and the constructed Font stays closed.
TEST(Matching, DataThatIsNoFontMatchesNothing) {
  const std::string text = "not a font at all";
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  EXPECT_EQ(Font::faceIndexMatchingNames(data, text.size(), "Vox-Regular", "", ""), -1);
  EXPECT_EQ(Font::variationIndexMatchingNames(data, text.size(), "Vox-Regular", "", ""), -1);
  Font font(data, text.size(), 0, 0);
  EXPECT_FALSE(font.isOpen());
  // Every query on a closed font gives its empty answer: no code point, an empty family,
  // Box::invalid() bounds and a cap height of 0.
  EXPECT_FALSE(font.contains('a'));
  EXPECT_TRUE(font.id().family().empty());
  CodepointData input;
  input.data({'a'}).scale(12);
  EXPECT_EQ(font.render(input).bounds(), Box::invalid());
  EXPECT_EQ(font.capHeight(12), 0);
}

// The fixture reads the vox.ttf preview font once per test and opens face 0 without an instance.
class Shaping : public ::testing::Test {
 protected:
  // Render builds a CodepointData from the code points and the size, then shapes and outlines it
  // with the fixture's font.
  RenderedData Render(std::vector<std::uint32_t> codepoints, float size) {
    CodepointData input;
    input.data(std::move(codepoints)).scale(size);
    return font_.render(input);
  }

  std::vector<unsigned char> bytes_ = ReadBytes(Preview("vox.ttf"));
  // font_ is built from bytes_, so bytes_ must be declared, and therefore initialised, before it.
  Font font_{bytes_.data(), bytes_.size(), 0, 0};
};

TEST_F(Shaping, PenMovesByHarfBuzzAdvancesIncludingKerning) {
  // At 25 points one unit of the 1000-unit em is 1/40 pixel, exact in 26.6: A advances 600
  // units (15 pixels) and the pair is kerned by -80 (-2 pixels).
  const RenderedData kerned = Render({'A', 'V'}, 25);
  ASSERT_EQ(kerned.glyphs().size(), 2u);
  EXPECT_EQ(kerned.glyphs()[0].origin(), Point(0, 0));
  // A advances 15 pixels and the kern takes off 2, so V's origin is 15 - 2 = 13.
  EXPECT_EQ(kerned.glyphs()[1].origin(), Point(13, 0));
  const RenderedData plain = Render({'V', 'A'}, 25);
  // V then A gets no pair kern in this fixture, so A sits at V's full advance: 600 units, or 15
  // pixels.
  EXPECT_EQ(plain.glyphs()[1].origin(), Point(15, 0));
}

TEST_F(Shaping, OutlinesAreMirroredIntoYDownPixels) {
  const RenderedData h = Render({'H'}, 25);
  ASSERT_EQ(h.glyphs().size(), 1u);
  // H spans 80..520 by 0..700 units.
  EXPECT_EQ(h.glyphs()[0].bounds(), Box(Point(2, -17.5f), Point(13, 0)));
  EXPECT_EQ(h.bounds().min, Point(2, -17.5f));
  const Path& path = h.glyphs()[0].path();
  EXPECT_EQ(path.elements.front(), Path::Element::MoveTo);
  // One point per element means every element is a MoveTo or a LineTo, with no curve control
  // points.
  EXPECT_EQ(path.elements.size(), path.points.size());  // straight lines only
  // No point lies below the baseline at y = 0.
  for (const Point& p : path.points) EXPECT_LE(p.y, 0.0f);
}

// TrueType quadratic contours come out as ConicTo elements. The fixture's 'o' has two contours and
// eight conics in all.
TEST_F(Shaping, QuadraticContoursBecomeConics) {
  const RenderedData o = Render({'o'}, 10);
  const Path& path = o.glyphs()[0].path();
  EXPECT_EQ(std::count(path.elements.begin(), path.elements.end(), Path::Element::MoveTo), 2);
  EXPECT_EQ(std::count(path.elements.begin(), path.elements.end(), Path::Element::ConicTo), 8);
}

// The .otf fixture has cubic outlines, and they are kept as CubicTo elements rather than split
// into quadratics.
TEST(ShapingCubic, CubicContoursBecomeCubics) {
  const auto bytes = ReadBytes(Preview("cafe.otf"));
  Font font(bytes.data(), bytes.size(), 0, 0);
  CodepointData input;
  input.data({'C'}).scale(10);
  const RenderedData rendered = font.render(input);
  const Path& path = rendered.glyphs()[0].path();
  EXPECT_EQ(std::count(path.elements.begin(), path.elements.end(), Path::Element::CubicTo), 8);
}

// A space is shaped to a glyph with no outline that still advances the pen.
TEST_F(Shaping, SpaceHasNoOutlineButMovesThePen) {
  const RenderedData text = Render({'H', ' ', 'H'}, 25);
  ASSERT_EQ(text.glyphs().size(), 3u);
  EXPECT_TRUE(text.glyphs()[1].path().elements.empty());
  // The space's box collapses to its origin, 15 pixels, which is H's 600-unit advance.
  EXPECT_EQ(text.glyphs()[1].bounds(), Box(Point(15, 0), Point(15, 0)));
  // The third glyph starts at 15 + 6.25 pixels, so the space advances 250 units at 1/40 pixel per
  // unit.
  EXPECT_EQ(text.glyphs()[2].origin(), Point(21.25f, 0));
}

TEST_F(Shaping, UnmappedCodePointsAreShapedToTheMissingGlyph) {
  // The fixture maps neither 'z' nor U+FFFD, but it does map U+4E2D.
  EXPECT_FALSE(font_.contains('z'));
  EXPECT_FALSE(font_.contains(base::kReplacementCharacter));
  EXPECT_TRUE(font_.contains(0x4E2D));
  const RenderedData missing = Render({'z'}, 25);
  ASSERT_EQ(missing.glyphs().size(), 1u);
  // .notdef is a box of 50..450 by 0..700 units.
  EXPECT_EQ(missing.glyphs()[0].bounds(), Box(Point(1.25f, -17.5f), Point(11.25f, 0)));
}

TEST_F(Shaping, CapHeightIsTheHeightOfH) {
  // H is 700 units tall on a 1000-unit em, so its height is 0.7 of the size: 7 at size 10 and 14
  // at size 20.
  EXPECT_EQ(font_.capHeight(10), 7);
  EXPECT_EQ(font_.capHeight(20), 14);
}

TEST_F(Shaping, SizesOutsideAnyRangeNeitherCrashNorOverflow) {
  const float inf = std::numeric_limits<float>::infinity();
  // The list holds NaN, both infinities, a huge value, a negative value and zero. Each of them
  // must render without crashing and give no more than the one glyph asked for.
  for (const float size : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -5.0f, 0.0f}) {
    const RenderedData text = Render({'H'}, size);
    EXPECT_LE(text.glyphs().size(), 1u) << size;
  }
  // FreeType refuses a size this large and nothing is rendered; the preview's scale search then
  // falls back to the text's own ascent.
  EXPECT_FALSE(font_.capHeight(std::numeric_limits<int>::max()) > 0);
  EXPECT_GT(font_.capHeight(std::numeric_limits<int>::min()), 0);  // the smallest size FreeType allows
}

// toHarfBuzz maps each option to its HarfBuzz constant. Unset values, and values with no mapping,
// become the invalid or unknown constant.
TEST(ShapingOptions, MapToHarfBuzz) {
  EXPECT_EQ(toHarfBuzz(Direction::RightToLeft), HB_DIRECTION_RTL);
  EXPECT_EQ(toHarfBuzz(Direction::Unset), HB_DIRECTION_INVALID);
  EXPECT_EQ(toHarfBuzz(Script::Arab), HB_SCRIPT_ARABIC);
  EXPECT_EQ(toHarfBuzz(Script::Latn), HB_SCRIPT_LATIN);
  EXPECT_EQ(toHarfBuzz(Script::Tibt), HB_SCRIPT_TIBETAN);
  EXPECT_EQ(toHarfBuzz(Script::Unset), HB_SCRIPT_UNKNOWN);
  // A script value with no mapping falls back to HB_SCRIPT_UNKNOWN instead of failing.
  EXPECT_EQ(toHarfBuzz(static_cast<Script>(30)), HB_SCRIPT_UNKNOWN);
  // A Language packs its tag's letters as bytes, so 0x656E is "en" and 0x62616E is "ban".
  EXPECT_EQ(toHarfBuzz(Language{0x656E}), hb_language_from_string("en", -1));
  EXPECT_EQ(toHarfBuzz(Language{0x62616E}), hb_language_from_string("ban", -1));
  EXPECT_EQ(toHarfBuzz(Language{0x6672}), HB_LANGUAGE_INVALID);  // fr is not supported
  EXPECT_EQ(toHarfBuzz(Language{}), HB_LANGUAGE_INVALID);
}

// Direction, script and language set on the input must reach the shaper. Right to left is the one
// that visibly changes the result.
TEST_F(Shaping, SetDirectionScriptAndLanguageAreUsed) {
  CodepointData input;
  input.data({'A', 'V'}).scale(25);
  input.direction = Direction::RightToLeft;
  input.script = Script::Latn;
  input.language = Language{0x656E};
  const RenderedData text = font_.render(input);
  ASSERT_EQ(text.glyphs().size(), 2u);
  // Right to left puts V first in visual order.
  EXPECT_EQ(text.glyphs()[0].origin(), Point(0, 0));
  EXPECT_GT(text.glyphs()[1].origin().x, 0);
  // V's outline starts 20 units into its advance, and 20/40 = 0.5 pixel.
  EXPECT_EQ(text.glyphs()[0].bounds().min.x, 0.5f);  // V starts at 20 units
}

}  // namespace
}  // namespace TextTools

namespace TextTools {
namespace {

// The preview's one-pass selection lands where the two searches land, with that face open.
TEST(SelectFace, AgreesWithTheTwoSearches) {
  using namespace text_tools_test;
  // The cases cover a PostScript hit, family and style, an unknown name, a family without style,
  // variable-face instances and misses, an empty request, a file that is no font, and a system
  // font.
  const struct {
    std::string path;
    const char *postscript, *family, *style;
  } cases[] = {
      {Fonts("collection.ttc"), "AcmeTrio-Wide", "", ""},
      {Fonts("collection.ttc"), "", "Acme Trio", "Plain"},
      {Fonts("collection.ttc"), "AcmeTrio-Narrow", "", ""},
      {Fonts("collection.ttc"), "Nobody", "", ""},
      {Fonts("collection.ttc"), "", "Acme Trio", ""},
      {Fonts("variable.ttf"), "", "Acme Sans", "Black Condensed"},
      {Fonts("variable.ttf"), "", "Acme Sans", "Regular"},  // face 0 itself, before any instance
      {Fonts("variable.ttf"), "", "Acme Sans", "Bold"},     // every instance tried, none matches
      {Preview("vox.ttf"), "Vox-Regular", "", ""},
      {Preview("vox.ttf"), "", "", ""},
      {Preview("make_previews.py"), "Vox-Regular", "", ""},
      {kRecursive, "", "Recursive Sans Linear Light", "Mono Casual Light"},
  };
  // Missing files are skipped, since the system font may not be installed.
  for (const auto& c : cases) {
    if (!Exists(c.path)) continue;
    const auto bytes = ReadBytes(c.path);
    const long face = Font::faceIndexMatchingNames(bytes.data(), bytes.size(), c.postscript, c.family, c.style);
    const long instance =
        Font::variationIndexMatchingNames(bytes.data(), bytes.size(), c.postscript, c.family, c.style);
    FaceSelection selection = selectFace(bytes.data(), bytes.size(), c.postscript, c.family, c.style);
    // The label names the file and the three names, so a failure shows which request broke.
    const std::string label = c.path + " " + c.postscript + "/" + c.family + "/" + c.style;
    // selectFace reports 0 where a search gives -1 and the found index otherwise, for the face and
    // for the instance alike.
    EXPECT_EQ(selection.face_index, face < 0 ? 0 : face) << label;
    EXPECT_EQ(selection.instance_index, instance < 0 ? 0 : instance) << label;

    // A font reopened from the bytes at the selected indices must match the font built from the
    // face that selectFace already opened.
    Font reopened(bytes.data(), bytes.size(), selection.face_index, selection.instance_index);
    // selection.face is moved out here and is not used afterwards.
    Font adopted(std::move(selection.face), selection.instance_index);
    EXPECT_EQ(adopted.isOpen(), reopened.isOpen()) << label;
    EXPECT_EQ(adopted.id().family(), reopened.id().family()) << label;
    EXPECT_EQ(adopted.id().style(), reopened.id().style()) << label;
  }
}

}  // namespace
}  // namespace TextTools

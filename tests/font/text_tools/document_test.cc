// The preview document around shaped text, and the choice of its scale.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "text_tools/font.h"
#include "text_tools/preview.h"

namespace {

using TextTools::Box;
using TextTools::Glyph;
using TextTools::Point;
using TextTools::RenderedData;
using namespace text_tools_test;

RenderedData WithBounds(Point a, Point b) {
  RenderedData data;
  data.add(Glyph(Point(0, 0), Box(a, b)));
  return data;
}

std::string Document(const RenderedData& data, float scale) {
  std::string out;
  data.toScaledSVG(out, scale, 16);
  return out;
}

TEST(Document, AscentWithinTheHeadroomLeavesItsRestAbove) {
  EXPECT_EQ(Document(WithBounds(Point(0, -11.5f), Point(100, 3)), 1),
            "<svg width=\"100.000000\" height=\"19.000000\" "
            "viewBox=\"0.000000 -11.500000 100.000000 14.500000\" data-scale=\"1.000000\" "
            "xmlns=\"http://www.w3.org/2000/svg\">\n"
            "  <path fill=\"currentColor\" d=\"\"/>\n"
            "</svg>");
}

TEST(Document, AscentAboveTheHeadroomMovesTheViewBoxDown) {
  const std::string svg = Document(WithBounds(Point(0, -30), Point(200, 5)), 1);
  EXPECT_NE(svg.find("width=\"200.000000\" height=\"35.000000\" "
                     "viewBox=\"0.000000 -16.000000 200.000000 35.000000\""),
            std::string::npos)
      << svg;
}

TEST(Document, ScaleAppliesToSizeNotToTheViewBox) {
  // d = 16 - |(-10) * 2| = -4, so the view box moves by -4 / 2 = -2.
  const std::string svg = Document(WithBounds(Point(-1, -10), Point(9, 2)), 2);
  EXPECT_NE(svg.find("width=\"20.000000\" height=\"24.000000\" "
                     "viewBox=\"-1.000000 -8.000000 10.000000 12.000000\" data-scale=\"2.000000\""),
            std::string::npos)
      << svg;
}

TEST(Document, OnePathLinePerGlyphInOrder) {
  RenderedData data;
  Glyph first(Point(0, 0), Box(Point(0, -1), Point(1, 0)));
  first.moveTo(Point(0, 0));
  Glyph second(Point(5, 0), Box(Point(5, -1), Point(6, 0)));
  second.lineTo(Point(1, -1));
  data.add(std::move(first));
  data.add(std::move(second));
  const std::string svg = Document(data, 1);
  EXPECT_NE(svg.find(">\n  <path fill=\"currentColor\" d=\"M0.000000 0.000000\"/>\n"
                     "  <path fill=\"currentColor\" d=\"L6.000000 -1.000000\"/>\n</svg>"),
            std::string::npos)
      << svg;
}

// Scales are searched against a face without H (the bare CFF fixture), where the cap height is
// the text's height above the baseline: here 10.
class Scale : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = ReadBytes(Preview("cafe.otf"));
    font_ = std::make_unique<TextTools::Font>(bytes_.data(), bytes_.size(), 0, 0);
    ASSERT_TRUE(font_->isOpen());
    ASSERT_EQ(font_->capHeight(12), 0);
  }
  std::optional<float> ScaleFor(float width) {
    return bindings::previewScale(WithBounds(Point(0, -10), Point(width, 2)), *font_, 12);
  }

  std::vector<unsigned char> bytes_;
  std::unique_ptr<TextTools::Font> font_;
};

TEST_F(Scale, KeepsTheTargetWhenTheWidthFits) {
  EXPECT_EQ(ScaleFor(100), 11.5f / 10);
  EXPECT_EQ(ScaleFor(25 / 1.15f + 0.01f), 11.5f / 10);
}

TEST_F(Scale, TooNarrowEndsAtTwelveWhenNoStepFits) {
  // 11.5/10 × 20 = 23, and 1 % steps up to 11.966946 reach only 23.93.
  EXPECT_EQ(ScaleFor(20), 12.0f / 10);
}

TEST_F(Scale, TooNarrowTakesTheFirstStepThatFits) {
  // 21.6 × 1.1615 = 25.09: the first step already fits.
  EXPECT_EQ(ScaleFor(21.6f), 11.615f / 10);
  // 21.2 needs 11.848461: 21.2 × 1.1731 = 24.87 is still too narrow.
  EXPECT_EQ(ScaleFor(21.2f), 11.848461f / 10);
}

TEST_F(Scale, TooWideShrinksOnePercentPerStepDownToTen) {
  float target = 11.5f;
  for (int step = 0; step < 4; ++step) target = target * 0.99f;
  // 180 × 1.1047 = 198.8 after four steps; three give 200.9.
  EXPECT_EQ(ScaleFor(180), target / 10);
  EXPECT_EQ(ScaleFor(300), 10.0f / 10);  // still 300 wide at the floor
}

TEST_F(Scale, UnusableBoundsAreRefusedWithAMessage) {
  EXPECT_FALSE(bindings::previewScale(RenderedData(), *font_, 12));
  EXPECT_FALSE(bindings::previewScale(WithBounds(Point(0, -30), Point(0.5f, 0.5f)), *font_, 12));
  // Nothing above the baseline and no H: no height to scale by.
  EXPECT_FALSE(bindings::previewScale(WithBounds(Point(0, 0), Point(50, 3)), *font_, 12));

  testing::internal::CaptureStderr();
  EXPECT_EQ(bindings::computeSVGScale(RenderedData(), *font_, 12), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Font preview has invalid bounds or is empty.");
}

TEST(ScaleWithCapitalH, UsesTheHeightOfH) {
  const auto bytes = ReadBytes(Preview("vox.ttf"));
  TextTools::Font font(bytes.data(), bytes.size(), 0, 0);
  // H is 700 of 1000 units: 7 pixels at 10 points, whatever the text's own height.
  ASSERT_EQ(font.capHeight(10), 7);
  EXPECT_EQ(bindings::previewScale(WithBounds(Point(0, -20), Point(100, 2)), font, 10), 11.5f / 7);
}

// Bounds grow from the smallest positive float, so an H without outline once measured that as its
// height, and the scale 11.5 / 1.2e-38 overflowed into a document of "inf" and "nan".
TEST(ScaleWithCapitalH, AnEmptyHCountsAsNoH) {
  const std::string path = FuzzCorpus("font_preview/empty_capital_h.ttf");
  const auto bytes = ReadBytes(path);
  TextTools::Font font(bytes.data(), bytes.size(), 0, 0);
  ASSERT_TRUE(font.contains('H'));
  EXPECT_EQ(bindings::previewScale(WithBounds(Point(0, -20), Point(100, 2)), font, 10), 11.5f / 20);

  const bindings::PreviewResult preview = bindings::MakeSVG(path, 12, "", "", "", "");
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview.value().find("inf"), std::string::npos) << preview.value();
  EXPECT_EQ(preview.value().find("nan"), std::string::npos) << preview.value();
}

}  // namespace

// Points, boxes, paths and their SVG text.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "text_tools/decimal.h"
#include "text_tools/geometry.h"

namespace TextTools {
namespace {

// Decimal returns appendDecimal's output for a fresh string, so each case compares the whole text.
std::string Decimal(float value) {
  std::string out;
  appendDecimal(out, value);
  return out;
}

// Values are written fixed with six decimals and rounded, never in exponent form. FLT_MAX prints
// all of its digits, and Point::min() rounds to zero.
TEST(Decimal, WritesSixDecimalsWithoutExponent) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.5f, "1.500000"},
      {-0.25f, "-0.250000"},
      {-0.0f, "-0.000000"},
      {0.0f, "0.000000"},
      {1e-7f, "0.000000"},
      {0.1f, "0.100000"},  // widened to double first: 0.100000001490116...
      {1.0f / 3.0f, "0.333333"},
      {2.0000005f, "2.000000"},
      {123456.789f, "123456.789062"},
      {Point::max().x, "340282346638528859811704183484516925440.000000"},
      {Point::min().x, "0.000000"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  // Each failure is labelled with the float that produced it.
  for (const auto& c : cases) EXPECT_EQ(Decimal(c.value), c.text) << c.value;
}

// The decimal point stays a point whatever locale the host process has installed: a C++ global
// locale with a decimal comma always, and a C locale with one where such a locale is installed.
TEST(Decimal, IgnoresTheProcessLocale) {
  // The facet reports a comma as the decimal point, so any formatting that reads the global C++
  // locale would show it.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The new locale owns the facet. The previous global locale is kept so it can be restored at the
  // end.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
  // The first C locale that setlocale accepts is kept. If none is installed, the C locale stays
  // and only the C++ locale is tested.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  EXPECT_EQ(Decimal(1.5f), "1.500000");
  std::string svg;
  Point(-2.25f, 1e6f).toSVG(svg);
  EXPECT_EQ(svg, "-2.250000 1000000.000000");
  // Both locales are reset so the tests that follow run unaffected.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(previous);
}

// fmt writes the decimals; the C++ library's std::to_chars, which Apple's libc++ lacks for floats,
// wrote them before, and on Linux the two must agree byte for byte: every 4099th bit pattern,
// infinities and NaN included, and exact halfway cases such as 1/128 = 0.0078125.
TEST(Decimal, SameAsTheCppLibrary) {
  // 1/128 is an exact halfway case at six decimals. The loop then adds bit patterns.
  std::vector<float> values = {1.0f / 128, 2.5e-6f};
  // Stepping by 4099 from 0 below 2^32 gives 1,047,809 patterns, spread over every sign, exponent,
  // infinity and NaN.
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  int mismatches = 0;
  for (const float value : values) {
    std::array<char, 64> buffer{};
    // The float is widened to double before to_chars, the same widening the 0.1f case shows.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                       static_cast<double>(value), std::chars_format::fixed, 6);
    const std::string library(buffer.data(), written.ptr);
    // Every mismatch is counted, but only the first ten are reported to keep the output short.
    if (Decimal(value) != library && ++mismatches <= 10) {
      ADD_FAILURE() << std::bit_cast<std::uint32_t>(value) << ": " << Decimal(value) << " vs " << library;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Point::min() is the smallest positive normal float, not the most negative one, so its x is above
// zero.
TEST(Point, LimitsAndEquality) {
  EXPECT_EQ(Point::zero(), Point(0, 0));
  EXPECT_EQ(Point::max().x, std::numeric_limits<float>::max());
  EXPECT_EQ(Point::min().y, std::numeric_limits<float>::min());
  EXPECT_GT(Point::min().x, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Equality compares floats with ==, so NaN never equals itself while 0 and -0 are equal.
  EXPECT_FALSE(Point(nan, 0) == Point(nan, 0));
  EXPECT_EQ(Point(0.0f, 1), Point(-0.0f, 1));
}

// The constructor sorts each axis. (5,1) and (2,7) give min (2,1) and max (5,7), so the width is 3
// and the height is 6.
TEST(Box, OrdersItsCorners) {
  const Box box(Point(5, 1), Point(2, 7));
  EXPECT_EQ(box.min, Point(2, 1));
  EXPECT_EQ(box.max, Point(5, 7));
  EXPECT_EQ(box.width(), 3);
  EXPECT_EQ(box.height(), 6);
}

// invalid() keeps min at Point::max() and max at Point::min(). Passing the same corners to the
// constructor would reorder them, hence the inequality.
TEST(Box, InvalidIsStoredUnordered) {
  const Box invalid = Box::invalid();
  EXPECT_EQ(invalid.min, Point::max());
  EXPECT_EQ(invalid.max, Point::min());
  EXPECT_FALSE(invalid == Box(Point::max(), Point::min()));
  EXPECT_FALSE(invalid.isZero());
}

// Truncating toward zero turns 0.4, 0.9, 0.5 and ±0.99 into 0. A whole 1 or -1 on min.x, max.x or
// max.y makes the box non-zero.
TEST(Box, IsZeroLooksAtTruncatedMinXMaxXMaxY) {
  const struct {
    Box box;
    bool zero;
  } cases[] = {
      {Box(Point(0.4f, -30), Point(0.9f, 0.5f)), true},  // min.y is not looked at
      {Box(Point(0, 0), Point(1, 0)), false},
      {Box(Point(-0.99f, -0.99f), Point(0.99f, 0.99f)), true},
      {Box(Point(-1, 0), Point(0, 0)), false},
      {Box(Point(0, 0), Point(0, 1)), false},
      {Box(Point(0, 0), Point(0, 0)), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.box.isZero(), c.zero) << c.box.min.x << "," << c.box.min.y << " " << c.box.max.x << ","
                                      << c.box.max.y;
  }
}

// PathText returns the path's whole SVG element as text.
std::string PathText(const Path& path) {
  std::string out;
  path.toSVG(out);
  return out;
}

// Commands follow one another with no separators, and a conic is written as a Q command.
TEST(Path, WritesCommandsWithoutSeparators) {
  Path path;
  path.moveTo(Point(0, 0));
  path.lineTo(Point(10, 0));
  path.conicTo(Point(12, 2), Point(10, 4));
  EXPECT_EQ(PathText(path),
            "  <path fill=\"currentColor\" d=\"M0.000000 0.000000L10.000000 0.000000"
            "Q12.000000 2.000000 10.000000 4.000000\"/>\n");
  path.cubicTo(Point(1, 2), Point(3, 4), Point(-5, 6.5f));
  EXPECT_EQ(path.elements.size(), 4u);
  // 1 + 1 + 2 + 3 points for a move, a line, a conic and a cubic.
  EXPECT_EQ(path.points.size(), 7u);
  EXPECT_NE(PathText(path).find("C1.000000 2.000000 3.000000 4.000000 -5.000000 6.500000\"/>"),
            std::string::npos);
}

TEST(Path, EmptyPathStillWritesAnElement) {
  EXPECT_EQ(PathText(Path()), "  <path fill=\"currentColor\" d=\"\"/>\n");
}

// The unknown element is skipped without taking a point, and the LineTo takes (1,1). The CubicTo
// needs three points but only (2,2) is left, so it is dropped.
TEST(Path, SkipsUnknownElementsAndMissingPoints) {
  Path path;
  path.elements = {static_cast<Path::Element>(7), Path::Element::LineTo, Path::Element::CubicTo};
  path.points = {Point(1, 1), Point(2, 2)};
  EXPECT_EQ(PathText(path), "  <path fill=\"currentColor\" d=\"L1.000000 1.000000\"/>\n");
}

TEST(Path, MovesItsLists) {
  Path path;
  path.lineTo(Point(1, 2));
  const Path moved = std::move(path);
  EXPECT_EQ(moved.elements.size(), 1u);
  EXPECT_EQ(moved.points.front(), Point(1, 2));
}

// Every added point is offset by the origin (10,0). The bounds stay as passed to the constructor
// even where a point, such as (0,3), falls outside them.
TEST(Glyph, ShiftsPointsByItsOrigin) {
  Glyph glyph(Point(10, 0), Box(Point(10, -7), Point(12, 0)));
  glyph.moveTo(Point(1.5f, -7));
  glyph.conicTo(Point(0, 0), Point(2, 1));
  glyph.cubicTo(Point(0, 0), Point(1, 1), Point(-10, 3));
  const std::vector<Point> expected = {Point(11.5f, -7), Point(10, 0), Point(12, 1),
                                       Point(10, 0),     Point(11, 1), Point(0, 3)};
  EXPECT_EQ(glyph.path().points, expected);
  EXPECT_EQ(glyph.bounds(), Box(Point(10, -7), Point(12, 0)));
}

// The bounds start as Box::invalid(), so the first glyph's min replaces Point::max() outright.
TEST(RenderedData, BoundsGrowFromInvalid) {
  RenderedData data;
  EXPECT_EQ(data.bounds(), Box::invalid());
  EXPECT_TRUE(data.glyphs().empty());

  data.add(Glyph(Point(0, 0), Box(Point(-1, -20), Point(30, -2))));
  EXPECT_EQ(data.bounds().min, Point(-1, -20));
  // The right and bottom side never come in from the start value's tiny positive corner.
  EXPECT_EQ(data.bounds().max, Point(30, 1.17549435e-38f));

  // The second glyph lowers min.y to -25 and finally lifts max to (40,3).
  data.add(Glyph(Point(0, 0), Box(Point(5, -25), Point(40, 3))));
  EXPECT_EQ(data.bounds(), Box(Point(-1, -25), Point(40, 3)));
  EXPECT_EQ(data.glyphs().size(), 2u);
}

}  // namespace
}  // namespace TextTools

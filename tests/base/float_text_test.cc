// The shortest float digits and the reading of floats back: fmt and the C library stand in for
// std::to_chars and std::from_chars, whose floating-point forms Apple's libc++ lacks. On Linux the
// C++ library has both, and the results must be the same, byte for byte and bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/narrow_to_float.h"
#include "base/text.h"

namespace {

// What base::shortest_digits made of std::to_chars's shortest scientific form.
base::ShortestDigits library_digits(float value) {
  std::array<char, 32> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t e = text.find('e');
  base::ShortestDigits result;
  std::string_view mantissa = text.substr(0, e);
  if (mantissa.front() == '-') {
    result.negative = true;
    mantissa.remove_prefix(1);
  }
  for (const char c : mantissa) {
    if (c != '.') result.digits += c;
  }
  std::string_view exponent = text.substr(e + 1);
  if (exponent.front() == '+') exponent.remove_prefix(1);
  int power = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
  result.point = power + 1;
  return result;
}

// Every 4099th bit pattern (about a million floats, of every exponent, subnormals included) and
// the edges: zeros, the smallest and largest of each kind, and where float's integers end.
std::vector<float> spread_of_floats() {
  std::vector<float> values;
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (std::isfinite(value)) values.push_back(value);
  }
  using limits = std::numeric_limits<float>;
  for (const float edge : {0.0f, -0.0f, limits::denorm_min(), limits::min(), limits::max(), -limits::max(),
                           std::nextafter(limits::min(), 0.0f), 1.0f, 0.1f, 1e-7f, 16777216.0f, 16777218.0f,
                           9.999999e9f, 1e10f, 123456.789f}) {
    values.push_back(edge);
  }
  return values;
}

TEST(ShortestDigits, SameAsTheCppLibrary) {
  int mismatches = 0;
  for (const float value : spread_of_floats()) {
    const base::ShortestDigits ours = base::shortest_digits(value);
    const base::ShortestDigits library = library_digits(value);
    if (ours.negative != library.negative || ours.digits != library.digits || ours.point != library.point) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << std::bit_cast<std::uint32_t>(value) << ": " << ours.digits << " point " << ours.point
                      << " vs " << library.digits << " point " << library.point;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

template <class Float>
void expect_same_reading(std::string_view text) {
  Float ours = Float{7};
  Float library = Float{7};
  const auto a = base::from_chars(text.data(), text.data() + text.size(), ours);
  const auto b = std::from_chars(text.data(), text.data() + text.size(), library);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
  EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
  if (std::isnan(library)) {
    EXPECT_TRUE(std::isnan(ours)) << '"' << text << '"';
    EXPECT_EQ(std::signbit(ours), std::signbit(library)) << '"' << text << '"';
  } else {
    // Bit for bit: -0 is not 0, and an untouched value stays 7.
    using Bits = std::conditional_t<sizeof(Float) == 4, std::uint32_t, std::uint64_t>;
    EXPECT_EQ(std::bit_cast<Bits>(ours), std::bit_cast<Bits>(library)) << '"' << text << "\" " << ours << " vs " << library;
  }
}

TEST(FromChars, SameAsTheCppLibraryAtTheEdgesOfItsGrammar) {
  const char* const cases[] = {
      // Plain numbers, with and without point, exponent and sign.
      "0", "-0", "1", "-1.5", "1.", ".5", "-.5", "0.1", "3.4028235e38", "1e10", "1E-3", "1e+3",
      "00012.5000", "123456789012345678901234567890",
      // Where reading stops: before an exponent without digits, a second point, other text.
      "1e", "1e+", "1.5.5", "2x", "1,5", "0x1p3", "1 ", "-", ".", "", "e5", "--1",
      // What strtod reads and from_chars refuses.
      "+1", " 1", "\t1", "0X10",
      // Infinity and not-a-number in their spellings.
      "inf", "-INF", "Infinity", "infinit", "iNfInItY", "nan", "-NaN", "nan()", "nan(123_abc)", "nan(1",
      "nan(-)", "in", "na",
      // Beyond each type's range, and the subnormals before it.
      "1e39", "-1e39", "3.4028236e38", "1e-46", "-1e-46", "1e-45", "1.4e-45", "1e-40", "1e309", "-1e309",
      "1.7976931348623159e308", "1e-324", "4.9e-324", "2.2250738585072011e-308", "1e-400", "0e-400",
      "0.0000000000000000000000000000000000000000000000000001",
      // Halfway cases, rounded to even.
      "16777217", "9007199254740993", "1.00000005960464477539062500", "0.1000000000000000055511151231257827",
  };
  for (const char* text : cases) {
    expect_same_reading<float>(text);
    expect_same_reading<double>(text);
  }
}

TEST(FromChars, ReadsEveryShortestFloatBack) {
  for (const float value : spread_of_floats()) {
    std::array<char, 64> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    float back = 0;
    const auto read = base::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size()) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
  }
}

// A C locale with a decimal comma, where one is installed, changes nothing.
TEST(FromChars, IgnoresTheProcessLocale) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  for (const char* text : {"1.5", "1,5"}) expect_same_reading<double>(text);
  double value = 0;
  const std::string_view text = "1.5";
  base::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(value, 1.5);
  std::setlocale(LC_NUMERIC, "C");
}

// Narrowing rounds to the nearest float, ties to even, past the largest float too: a cache file,
// a font's axis values and a preview size from JavaScript all go through it.
TEST(NarrowToFloat, RoundsToNearestBeyondTheLargestFloat) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  constexpr double kHalfStepAbove = 0x1.ffffffp+127;
  const struct {
    double number;
    float expected;
  } cases[] = {
      {0.1, 0.1F},
      {-0.0, -0.0F},
      {1e-46, 0.0F},
      {static_cast<double>(kLargest), kLargest},
      {std::nextafter(kHalfStepAbove, 0.0), kLargest},
      {-std::nextafter(kHalfStepAbove, 0.0), -kLargest},
      {kHalfStepAbove, kInfinity},  // a tie, to the even neighbour
      {-kHalfStepAbove, -kInfinity},
      {1e300, kInfinity},
      {-std::numeric_limits<double>::infinity(), -kInfinity},
  };
  for (const auto& c : cases) {
    const float narrowed = base::narrow_to_float(c.number);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(narrowed), std::bit_cast<std::uint32_t>(c.expected))
        << c.number;
  }
  EXPECT_TRUE(std::isnan(base::narrow_to_float(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace

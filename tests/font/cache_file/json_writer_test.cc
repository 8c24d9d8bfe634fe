/*
 * Checks the exact text the JSON writers produce for font maps, whole caches and plain text lists.
 * Each test builds values in memory (a FontMap keyed by file path, a Cache) and either compares
 * the whole output character by character or looks for a fragment of it. The expected texts show
 * two-space indentation, no trailing newline, empty containers on one line as {} or [], and absent
 * optionals written as null or left out. write_cache_json gives a result that can be empty: it has
 * no value when a cache time lies before the epoch.
 */
#include "cache_file/font_json_writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace font_lib {
namespace {

using namespace std::chrono_literals;

// italic and variation_axes keep their defaults here; the expected texts show italic as false and
// no variationAxes key at all.
FontInfo plain_face() {
  FontInfo face;
  face.family = "Alpha";
  face.style = "Regular";
  face.postscript = "Alpha-Regular";
  face.weight = 400;
  face.stretch = 5;
  face.modified_at = 1700000000;
  face.user_installed = true;
  return face;
}

// The fourteen lines are the three opening lines (outer brace, path key, face brace), eight fields
// and three closing lines.
TEST(JsonWriter, SingleFaceWithoutAxesIsFourteenLines) {
  const FontMap fonts{{"/Library/Fonts/Alpha.ttf", {plain_face()}}};
  EXPECT_EQ(write_font_map_json(fonts),
            "{\n"
            "  \"/Library/Fonts/Alpha.ttf\": [\n"
            "    {\n"
            "      \"family\": \"Alpha\",\n"
            "      \"style\": \"Regular\",\n"
            "      \"postscript\": \"Alpha-Regular\",\n"
            "      \"weight\": 400,\n"
            "      \"stretch\": 5,\n"
            "      \"italic\": false,\n"
            "      \"modified_at\": 1700000000,\n"
            "      \"user_installed\": true\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(JsonWriter, AxesFollowItalicAndEmptyListsStayOnOneLine) {
  FontInfo face = plain_face();
  face.italic = true;
  // A negative time is written as a plain signed integer.
  face.modified_at = -3;
  // The fields follow the order tag, name, value, min, max, default, hidden, as the expected text
  // shows.
  face.variation_axes = {{"wght", "Weight", 400, 100, 900, 400, false}};
  FontInfo no_axes = plain_face();
  // An engaged but empty list is written as "variationAxes": [], whereas a disengaged one leaves
  // the key out.
  no_axes.variation_axes.emplace();
  // Only the face with axes goes into this map; no_axes is written on its own further down.
  const FontMap fonts{{"/v.ttf", {face}}};
  EXPECT_EQ(write_font_map_json(fonts),
            "{\n"
            "  \"/v.ttf\": [\n"
            "    {\n"
            "      \"family\": \"Alpha\",\n"
            "      \"style\": \"Regular\",\n"
            "      \"postscript\": \"Alpha-Regular\",\n"
            "      \"weight\": 400,\n"
            "      \"stretch\": 5,\n"
            "      \"italic\": true,\n"
            "      \"variationAxes\": [\n"
            "        {\n"
            "          \"tag\": \"wght\",\n"
            "          \"name\": \"Weight\",\n"
            "          \"value\": 400.0,\n"
            "          \"min\": 100.0,\n"
            "          \"max\": 900.0,\n"
            "          \"default\": 400.0,\n"
            "          \"hidden\": false\n"
            "        }\n"
            "      ],\n"
            "      \"modified_at\": -3,\n"
            "      \"user_installed\": true\n"
            "    }\n"
            "  ]\n"
            "}");
  const std::string empty = write_font_map_json({{"/e.ttf", {no_axes}}});
  EXPECT_NE(empty.find("\"italic\": false,\n      \"variationAxes\": [],\n"), std::string::npos);
  // A path with no faces keeps its key with an empty list, and an empty map collapses to {}.
  EXPECT_EQ(write_font_map_json({{"/none.ttf", {}}}), "{\n  \"/none.ttf\": []\n}");
  EXPECT_EQ(write_font_map_json({}), "{}");
}

TEST(JsonWriter, EmptyCatalogue) {
  // An empty cache still writes every key, with version fixed at 9 and null for both disengaged
  // optionals; an empty fonts_read_from is left out.
  EXPECT_EQ(write_cache_json(Cache{}),
            "{\n"
            "  \"fonts\": {},\n"
            "  \"fonts_cached_at\": {},\n"
            "  \"version\": 9,\n"
            "  \"modified_at\": null,\n"
            "  \"modified_fonts\": null\n"
            "}");
}

TEST(JsonWriter, CacheWithTimesAndChanges) {
  Cache cache;
  // 1500ms is split into 1 whole second and the remaining 500000000 nanoseconds.
  cache.fonts_cached_at["/a.ttf"] = CacheTime(1500ms);
  cache.modified_at = 1700000001;
  // An engaged but empty map is written as {} rather than null.
  cache.modified_fonts.emplace();
  EXPECT_EQ(write_cache_json(cache),
            "{\n"
            "  \"fonts\": {},\n"
            "  \"fonts_cached_at\": {\n"
            "    \"/a.ttf\": {\n"
            "      \"secs_since_epoch\": 1,\n"
            "      \"nanos_since_epoch\": 500000000\n"
            "    }\n"
            "  },\n"
            "  \"version\": 9,\n"
            "  \"modified_at\": 1700000001,\n"
            "  \"modified_fonts\": {}\n"
            "}");
}

// Each file's identity is a row of integers on one line, with the failed agent's after it; the key
// comes last and only when there is something in it (above: an empty catalogue reads as before).
TEST(JsonWriter, FileIdentitiesAreRowsOnOneLine) {
  Cache cache;
  // The first identity includes the largest unsigned 64-bit value and a negative number; with no
  // failed agent it gives a row of five numbers, while /b.ttf appends its second identity for ten.
  cache.fonts_read_from["/a.ttf"] = {{2049, 18446744073709551615ULL, 0, -1, 999999999}, std::nullopt};
  cache.fonts_read_from["/b.ttf"] = {{1, 2, 3, 4, 5}, FileIdentity{6, 7, 8, 9, 10}};
  const std::string json = write_cache_json(cache).value();
  // The new key comes after modified_fonts, which now gets a trailing comma.
  EXPECT_NE(json.find("  \"modified_fonts\": null,\n  \"fonts_read_from\": {\n"), std::string::npos) << json;
  EXPECT_TRUE(json.ends_with("]\n  }\n}")) << json;
  EXPECT_NE(json.find("\n    \"/a.ttf\": [2049, 18446744073709551615, 0, -1, 999999999]"), std::string::npos) << json;
  EXPECT_NE(json.find("\n    \"/b.ttf\": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]"), std::string::npos) << json;
}

TEST(JsonWriter, TimeBeforeEpochFailsOnlyTheCache) {
  Cache cache;
  // One nanosecond before the epoch fails the whole cache; exactly the epoch is accepted.
  cache.fonts_cached_at["/a.ttf"] = CacheTime(-1ns);
  EXPECT_FALSE(write_cache_json(cache).has_value());
  cache.fonts_cached_at["/a.ttf"] = CacheTime(0ns);
  EXPECT_TRUE(write_cache_json(cache).has_value());
}

TEST(JsonWriter, StringEscapes) {
  // Quotation mark, backslash, the five short escapes, other controls as \u00xx, and the slash
  // and non-ASCII letters left as they are.
  const FontMap fonts{{"/F\xC3\xBCnf/\"q\"\\b\b\t\n\f\r\x01\x1f\x7f.ttf", {}}};
  EXPECT_EQ(write_font_map_json(fonts),
            "{\n  \"/F\xC3\xBCnf/\\\"q\\\"\\\\b\\b\\t\\n\\f\\r\\u0001\\u001f\x7f.ttf\": []\n}");
}

// Integral values gain ".0"; plain notation holds up to 1e12 and down to 1e-6, and the next step
// on either side switches to an exponent; NaN and both infinities become null.
TEST(JsonWriter, FloatsAreShortestWithFractionOrExponent) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {400.0F, "400.0"},          {0.5F, "0.5"},
      {0.1F, "0.1"},              {-0.0F, "-0.0"},
      {0.0F, "0.0"},              {-12.25F, "-12.25"},
      {123456.79F, "123456.79"},  {16777216.0F, "16777216.0"},
      {1e12F, "1000000000000.0"}, {1e13F, "1e13"},
      {3.4028235e38F, "3.4028235e38"}, {1e-6F, "0.000001"},
      {1.5e-7F, "1.5e-7"},        {1e-45F, "1e-45"},
      {nan, "null"},              {inf, "null"},
      {-inf, "null"},
  };
  for (const auto& c : cases) {
    FontInfo face = plain_face();
    // Only the value differs between cases; min, max and default stay 0.
    face.variation_axes = {{"wght", "Weight", c.value, 0, 0, 0, false}};
    const std::string json = write_font_map_json({{"/f.ttf", {face}}});
    EXPECT_NE(json.find(std::string("\"value\": ") + c.text + ",\n"), std::string::npos)
        << c.text << " in\n" << json;
  }
}

TEST(JsonWriter, TextList) {
  // List items are escaped the same way as map keys, and an empty list is written as [].
  EXPECT_EQ(write_text_list_json({"/a.ttf", "/b \"c\".otf"}),
            "[\n  \"/a.ttf\",\n  \"/b \\\"c\\\".otf\"\n]");
  EXPECT_EQ(write_text_list_json({}), "[]");
}

}  // namespace
}  // namespace font_lib

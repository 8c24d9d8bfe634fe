/*
 * Checks the three JSON readers, read_font_map_json, read_cache_json and read_text_list_json,
 * against hand-made text and against what write_font_map_json and write_cache_json produce. Most
 * tests are tables of texts, each marked readable or not, that pin the readers' rules: each listed
 * member is required once, integers must fit their fields exactly, unknown members are skipped but
 * must still be valid JSON, nothing but white space may follow the value, and nesting is bounded.
 * Round-trip tests feed writer output back through the readers and compare written text where a
 * NaN would make values compare unequal. The last tests cover read_cache_json's optional text
 * output, which receives the font map's text only when the file spells it as the writer does.
 */
#include "cache_file/font_json_reader.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "cache_file/font_json_writer.h"
#include "simdjson.h"

namespace font_lib {
namespace {

using namespace std::chrono_literals;

// A face record with `extra` spliced in after "family", or with `drop` (a whole member) removed.
std::string face(const std::string& extra = "", const std::string& drop = "") {
  // The members keep the writer's order. A case that changes a member passes the new spelling as
  // extra and the old one as drop, so the key still appears once; drop is removed at its first
  // occurrence.
  std::string members =
      R"("family": "F",)" + extra +
      R"( "style": "S", "postscript": "P", "weight": 400, "stretch": 5, "italic": false,)"
      R"( "modified_at": 1, "user_installed": false)";
  if (!drop.empty()) {
    const auto at = members.find(drop);
    members.erase(at, drop.size());
  }
  return "{" + members + "}";
}

// Wraps one face in a font map under the single path /a.ttf.
std::string one_file(const std::string& face_json) {
  return R"({"/a.ttf": [)" + face_json + "]}";
}

// Sets only the members for which face() gives something other than FontInfo's default, so
// equality with a face read from face() also relies on those defaults: weight 400, stretch 5, both
// flags false and no axes.
FontInfo expected_face() {
  FontInfo info;
  info.family = "F";
  info.style = "S";
  info.postscript = "P";
  info.modified_at = 1;
  return info;
}

TEST(JsonReader, FontMapRules) {
  const std::string axis =
      R"({"tag": "wght", "name": "Weight", "value": 400, "min": 1e2, "max": 900.5, "default": -0,)"
      R"( "hidden": true})";
  const struct {
    const char* what;
    std::string json;
    bool readable;
  } cases[] = {
      {"plain", one_file(face()), true},
      {"unknown key with nested value", one_file(face(R"( "foo": {"a": [1, 2, {"b": null}]},)")), true},
      {"unknown key with a huge integer", one_file(face(R"( "foo": 123456789012345678901234567890,)")), true},
      {"unknown key with a malformed value", one_file(face(R"( "foo": [1,,2],)")), false},
      {"unknown key with a bad escape", one_file(face(R"( "foo": "\x",)")), false},
      {"record key twice", one_file(face(R"( "weight": 400,)")), false},
      {"escaped record key twice", one_file(face(R"( "fam\u0069ly": "G",)")), false},
      {"missing user_installed", one_file(face("", R"(, "user_installed": false)")), false},
      {"missing modified_at", one_file(face("", R"( "modified_at": 1,)")), false},
      {"weight 400.0", one_file(face(R"( "weight": 400.0,)", R"( "weight": 400,)")), false},
      {"weight 4e2", one_file(face(R"( "weight": 4e2,)", R"( "weight": 400,)")), false},
      {"weight 70000", one_file(face(R"( "weight": 70000,)", R"( "weight": 400,)")), false},
      {"weight -1", one_file(face(R"( "weight": -1,)", R"( "weight": 400,)")), false},
      {"weight as text", one_file(face(R"( "weight": "400",)", R"( "weight": 400,)")), false},
      {"weight 65535", one_file(face(R"( "weight": 65535,)", R"( "weight": 400,)")), true},
      {"stretch 256", one_file(face(R"( "stretch": 256,)", R"( "stretch": 5,)")), false},
      {"italic as number", one_file(face(R"( "italic": 0,)", R"( "italic": false,)")), false},
      {"style null", one_file(face(R"( "style": null,)", R"( "style": "S",)")), false},
      {"modified_at past int64", one_file(face(R"( "modified_at": 9223372036854775808,)", R"( "modified_at": 1,)")), false},
      {"modified_at int64 min", one_file(face(R"( "modified_at": -9223372036854775808,)", R"( "modified_at": 1,)")), true},
      {"axis list", one_file(face(R"( "variationAxes": [)" + axis + "],")), true},
      {"axis without hidden", one_file(face(R"( "variationAxes": [{"tag": "wght", "name": "W", "value": 1, "min": 1, "max": 1, "default": 1}],)")), false},
      {"axis value beyond double", one_file(face(R"( "variationAxes": [{"tag": "wght", "name": "W", "value": 1e400, "min": 1, "max": 1, "default": 1, "hidden": false}],)")), true},
      {"axis value -1e400 and 1e-400", one_file(face(R"( "variationAxes": [{"tag": "wght", "name": "W", "value": -1e400, "min": 1e-400, "max": 1, "default": 1, "hidden": false}],)")), true},
      {"axis value null", one_file(face(R"( "variationAxes": [{"tag": "wght", "name": "W", "value": null, "min": 1, "max": 1, "default": 1, "hidden": false}],)")), true},
      {"axis value not a JSON number", one_file(face(R"( "variationAxes": [{"tag": "wght", "name": "W", "value": -inf, "min": 1, "max": 1, "default": 1, "hidden": false}],)")), false},
      {"unknown key beyond double", one_file(face(R"( "foo": 1.8e308, "bar": -2e400,)")), true},
      {"axis list not an array", one_file(face(R"( "variationAxes": {},)")), false},
      {"faces not an array", R"({"/a.ttf": {}})", false},
      {"root not an object", "[]", false},
      {"stray character after", one_file(face()) + "x", false},
      {"second value after", one_file(face()) + " {}", false},
      {"extra closing brace", one_file(face()) + "}", false},
      {"white space after", one_file(face()) + " \n\t\r ", true},
      {"truncated", one_file(face()).substr(0, 40), false},
      {"empty text", "", false},
      {"trailing comma", R"({"/a.ttf": [],})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_font_map_json(c.json).has_value(), c.readable) << c.what << ": " << c.json;
  }
}

TEST(JsonReader, FontMapValues) {
  // Formatting is free, a path given twice keeps its last list, and -0 is read as 0.
  const std::string json = "{\"/a.ttf\":[],\n\"/b.ttf\" : [ " +
                           face(R"( "weight": -0,)", R"( "weight": 400,)") + " ],\"/a.ttf\":[" +
                           face() + "]}";
  const auto fonts = read_font_map_json(json);
  ASSERT_TRUE(fonts.has_value());
  FontInfo zero_weight = expected_face();
  zero_weight.weight = 0;
  // Two paths result, not three, because the second /a.ttf replaces the empty list given first.
  EXPECT_EQ(*fonts, (FontMap{{"/a.ttf", {expected_face()}}, {"/b.ttf", {zero_weight}}}));
}

// An absent member and null both give no axes, while [] gives an empty list; the members of an
// axis may come in any order, 1e2 reads as 100 and -0 as 0.
TEST(JsonReader, VariationAxesAbsentNullEmptyAndNumbers) {
  const auto read_axes = [](const std::string& member) {
    const auto fonts = read_font_map_json(one_file(face(member)));
    EXPECT_TRUE(fonts.has_value()) << member;
    // A failed read is already reported above, so an empty optional is returned to let the later
    // comparisons run.
    return fonts ? fonts->at("/a.ttf").at(0).variation_axes
                 : std::optional<std::vector<FontVariationAxisInfo>>();
  };
  EXPECT_FALSE(read_axes("").has_value());
  EXPECT_FALSE(read_axes(R"( "variationAxes": null,)").has_value());
  EXPECT_EQ(read_axes(R"( "variationAxes": [],)"), std::vector<FontVariationAxisInfo>{});
  const auto axes = read_axes(
      R"( "variationAxes": [{"hidden": true, "default": -0, "max": 900.5, "min": 1e2,)"
      R"( "value": 400, "name": "Weight", "tag": "wght", "extra": [null]}],)");
  ASSERT_TRUE(axes.has_value());
  EXPECT_EQ(*axes, (std::vector<FontVariationAxisInfo>{{"wght", "Weight", 400.0F, 100.0F, 900.5F,
                                                        0.0F, true}}));
}

// version only has to be present and fit in 32 bits; 8 is read here, and the mismatch is reported
// by read_from_disk. A time needs both members, seconds of at least 0 and nanoseconds within 32
// bits unsigned. 9223372036 s with 854775808 ns, one past the last nanosecond a signed 64-bit
// count holds, is still read, but 18446744073709551615 seconds is not. A file identity is five
// numbers or ten: a negative value is allowed in the fourth place but not the second, and the
// fifth must fit in 32 bits unsigned.
TEST(JsonReader, CacheRules) {
  const std::string time = R"({"secs_since_epoch": 1, "nanos_since_epoch": 500000000})";
  const auto cache = [](const std::string& members) { return "{" + members + "}"; };
  const std::string base = R"("fonts": {}, "fonts_cached_at": {}, "version": 9)";
  const std::string identity = "[1, 2, 3, 4, 5]";
  const struct {
    const char* what;
    std::string json;
    bool readable;
  } cases[] = {
      {"minimal, optional keys missing", cache(base), true},
      {"optional keys null", cache(base + R"(, "modified_at": null, "modified_fonts": null)"), true},
      {"other version", cache(R"("fonts": {}, "fonts_cached_at": {}, "version": 8)"), true},
      {"version missing", cache(R"("fonts": {}, "fonts_cached_at": {})"), false},
      {"fonts missing", cache(R"("fonts_cached_at": {}, "version": 9)"), false},
      {"fonts_cached_at missing", cache(R"("fonts": {}, "version": 9)"), false},
      {"version twice", cache(base + R"(, "version": 9)"), false},
      {"version past int32", cache(R"("fonts": {}, "fonts_cached_at": {}, "version": 2147483648)"), false},
      {"modified_at as float", cache(base + R"(, "modified_at": 1.0)"), false},
      {"time", cache(R"("fonts": {}, "fonts_cached_at": {"/a": )" + time + R"(}, "version": 9)"), true},
      {"time without nanos", cache(R"("fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": 1}}, "version": 9)"), false},
      {"nanos past uint32", cache(R"("fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": 1, "nanos_since_epoch": 4294967296}}, "version": 9)"), false},
      {"negative secs", cache(R"("fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": -1, "nanos_since_epoch": 0}}, "version": 9)"), false},
      {"last representable time", cache(R"("fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": 9223372036, "nanos_since_epoch": 854775807}}, "version": 9)"), true},
      {"after 2262", cache(R"("fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": 9223372036, "nanos_since_epoch": 854775808}}, "version": 9)"), true},
      {"secs overflow", cache(R"("fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": 18446744073709551615, "nanos_since_epoch": 0}}, "version": 9)"), false},
      {"file identities", cache(base + R"(, "fonts_read_from": {"/a": )" + identity + R"(, "/b": [1, 2, 3, -4, 5, 6, 7, 8, 9, 10]})"), true},
      {"file identities null", cache(base + R"(, "fonts_read_from": null)"), true},
      {"file identity of four numbers", cache(base + R"(, "fonts_read_from": {"/a": [1, 2, 3, 4]})"), false},
      {"file identity of six numbers", cache(base + R"(, "fonts_read_from": {"/a": [1, 2, 3, 4, 5, 6]})"), false},
      {"file identity of eleven numbers", cache(base + R"(, "fonts_read_from": {"/a": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]})"), false},
      {"file identity with a negative inode", cache(base + R"(, "fonts_read_from": {"/a": [1, -2, 3, 4, 5]})"), false},
      {"file identity with nanoseconds past uint32", cache(base + R"(, "fonts_read_from": {"/a": [1, 2, 3, 4, 4294967296]})"), false},
      {"file identity as an object", cache(base + R"(, "fonts_read_from": {"/a": {"device": 1}})"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_cache_json(c.json).has_value(), c.readable) << c.what << ": " << c.json;
  }
}

// Nesting is refused past 1,024 levels, the document's own levels included, wherever it is
// (behind keys the reader skips, too), without recursion: a value nested a million deep is
// refused, not a stack overflow, on a thread with a small stack as on the main one.
void on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  // Runs body on a new thread with the given stack size and waits for it. The lambda captures
  // nothing, so it converts to the function pointer that pthread_create takes, and body goes
  // through the void* argument, which needs the const_cast. An ASSERT failure here returns from
  // this function without running body.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_bytes), 0);
  pthread_t thread{};
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(JsonReader, NestingPastTheLimitIsRefusedWithoutRecursion) {
  // nested(d) gives d opening brackets followed by d closing ones; objects(d) nests d objects,
  // each holding the next under "k", around a 0.
  const auto nested = [](std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
  };
  const auto objects = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"k": )";
    text += "0";
    text.append(depth, '}');
    return text;
  };
  const std::string base = R"("fonts": {}, "fonts_cached_at": {}, "version": 9)";
  const struct {
    const char* what;
    std::string json;
    bool readable;
  } cases[] = {
      // The cache object is level 1, the skipped value levels 2 and beyond.
      {"1,024 levels behind an unknown key", "{" + base + R"(, "x": )" + nested(1023) + "}", true},
      {"1,025 levels behind an unknown key", "{" + base + R"(, "x": )" + nested(1024) + "}", false},
      {"1,024 levels of objects", "{" + base + R"(, "x": )" + objects(1023) + "}", true},
      {"1,025 levels of objects", "{" + base + R"(, "x": )" + objects(1024) + "}", false},
      {"a million levels behind an unknown key", "{" + base + R"(, "x": )" + nested(1'000'000) + "}", false},
      {"a million levels, never closed", "{" + base + R"(, "x": )" + std::string(1'000'000, '[') + "}", false},
      {"a million levels in a face", R"({"fonts": {"/a.ttf": [)" + face(R"( "x": )" + nested(1'000'000, '[', ']') + ",") + R"(]}, "fonts_cached_at": {}, "version": 9})", false},
      {"a million levels in a time", R"({"fonts": {}, "fonts_cached_at": {"/a": {"secs_since_epoch": 1, "nanos_since_epoch": 0, "x": )" + objects(1'000'000) + R"(}}, "version": 9})", false},
      {"wide rather than deep", "{" + base + R"(, "x": [)" + [] {
         // 100,000 sibling arrays, each two levels deep, keep the whole text at depth 4 while
         // making it large, so the limit must count depth, not size.
         std::string wide;
         for (int i = 0; i < 100'000; ++i) wide += i == 0 ? "[[1]]" : ", [[1]]";
         return wide;
       }() + "]}", true},
  };
  // 512 KiB, what a secondary thread gets on macOS.
  on_thread_with_stack(std::size_t{512} << 10, [&] {
    // std::size_t{512} << 10 is 524,288 bytes, and every case, the million-deep ones included, is
    // read on a stack of that size.
    for (const auto& c : cases) {
      EXPECT_EQ(read_cache_json(c.json).has_value(), c.readable) << c.what;
    }
  });
  // The agent's answers go through the same reader.
  EXPECT_FALSE(read_font_map_json(R"({"/a.ttf": [)" + face(R"( "x": )" + nested(1'000'000) + ",") + "]}").has_value());
  // In a font map the root object, the face list and the face are levels 1 to 3, so nested(1020)
  // reaches 1023 levels and is read.
  EXPECT_TRUE(read_font_map_json(R"({"/a.ttf": [)" + face(R"( "x": )" + nested(1020) + ",") + "]}").has_value());
}

TEST(JsonReader, CacheTimesAddUpAndLastPathWins) {
  const auto cache = read_cache_json(
      R"({"version": 9, "fonts_cached_at": {"/a": {"secs_since_epoch": 5, "nanos_since_epoch": 0},)"
      R"( "/a": {"nanos_since_epoch": 1500000000, "secs_since_epoch": 1}}, "fonts": {}})");
  ASSERT_TRUE(cache.has_value());
  EXPECT_EQ(cache->fonts_cached_at, (CachedAtMap{{"/a", CacheTime(2500ms)}}));
  EXPECT_FALSE(cache->modified_at.has_value());
  EXPECT_FALSE(cache->modified_fonts.has_value());
}

// Covers quotes and backslashes in text, a non-ASCII path, a negative modified_at, a time of 0,
// and file identities with and without a second one, including UINT64_MAX in the first place and
// -1 in the fourth.
TEST(JsonReader, CacheRoundTrip) {
  FontInfo variable = expected_face();
  variable.italic = true;
  variable.user_installed = true;
  variable.variation_axes = {{"wght", "Weight", 612.5F, 100, 900, 400, false},
                             {"opsz", "Optical \"size\"", 0.1F, 6, 72, 12, true}};
  FontInfo empty_axes = expected_face();
  empty_axes.variation_axes.emplace();
  Cache cache;
  cache.fonts = {{"/Users/\xC3\xA9l\xC3\xA8ve/Fonts/V.ttf", {variable, empty_axes}},
                 {"/System/Library/Fonts/\\odd\\.ttc", {expected_face()}}};
  cache.fonts_cached_at = {{"/Users/\xC3\xA9l\xC3\xA8ve/Fonts/V.ttf", CacheTime(1'700'000'000'123'456'789ns)},
                           {"/gone.ttf", CacheTime(0ns)}};
  cache.modified_at = -1;
  cache.modified_fonts = FontMap{{"/System/Library/Fonts/\\odd\\.ttc", {expected_face()}}};
  cache.fonts_read_from = {
      {"/Users/\xC3\xA9l\xC3\xA8ve/Fonts/V.ttf", {{2049, 1'234'567, 98'765, 1'700'000'000, 123'456'789}, std::nullopt}},
      {"/hang.ttf", {{UINT64_MAX, 1, 0, -1, 999'999'999}, FileIdentity{1, 2, 3, 4, 5}}}};
  const auto json = write_cache_json(cache);
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(read_cache_json(*json), cache);

  // With both optional members unset, the writer must still produce text that the reader turns
  // back into an equal Cache.
  cache.modified_at.reset();
  cache.modified_fonts.reset();
  EXPECT_EQ(read_cache_json(write_cache_json(cache).value()), cache);
  EXPECT_EQ(read_font_map_json(write_font_map_json(cache.fonts)), cache.fonts);
}

// Whatever the writer writes, the reader takes, and writing what was read gives the same text:
// non-finite floats (written as null), the float and integer extremes, stamps far past 2262.
TEST(JsonReader, ReadsBackEveryEdgeTheWriterWrites) {
  constexpr float INF = std::numeric_limits<float>::infinity();
  constexpr std::int64_t INT64_MAX_ = std::numeric_limits<std::int64_t>::max();
  // The stamps include INT64_MAX seconds, which no 64-bit count of nanoseconds can hold, and
  // modified_at spans both int64 extremes.
  const struct {
    const char* what;
    float axis_value;
    CacheTime stamp;
    std::int64_t modified_at;
  } cases[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN(), CacheTime(0, 0), 0},
      {"infinity", INF, CacheTime(1, 0), 1},
      {"minus infinity", -INF, CacheTime(1'700'000'000, 999'999'999), -1},
      {"largest float", std::numeric_limits<float>::max(), CacheTime(253'402'300'800, 1), INT64_MAX_},
      {"lowest float", std::numeric_limits<float>::lowest(), CacheTime(INT64_MAX_, 999'999'999),
       std::numeric_limits<std::int64_t>::min()},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min(), CacheTime(9'223'372'037, 0), 0},
      {"minus zero", -0.0F, CacheTime(4'102'444'800, 500'000'000), 0},
  };
  for (const auto& c : cases) {
    FontInfo face = expected_face();
    // 65535 and 255 are the largest weight and stretch the reader takes, and the family mixes a
    // tab, a quote, a backslash, a control byte and non-ASCII bytes, each of which the writer must
    // escape or keep.
    face.weight = 65535;
    face.stretch = 255;
    face.family = std::string("tab\t quote\" back\\ nul\x01 \xC3\xA9");
    face.modified_at = c.modified_at;
    // The axis uses the value as its value, min and default and its negation as max, so both signs
    // of each extreme are written.
    face.variation_axes = {{"wght", "W", c.axis_value, c.axis_value, -c.axis_value, c.axis_value, true}};
    Cache cache;
    cache.fonts = {{"/f.ttf", {face}}};
    // One entry per map: the text of a map with more depends on its iteration order.
    cache.fonts_cached_at = {{"/f.ttf", c.stamp}};
    cache.modified_at = c.modified_at;
    cache.modified_fonts = cache.fonts;
    const auto written = write_cache_json(cache);
    ASSERT_TRUE(written.has_value()) << c.what;
    const auto read = read_cache_json(*written);
    ASSERT_TRUE(read.has_value()) << c.what << ": " << *written;
    // Faces are not compared as values, since a NaN axis would make them unequal; rewriting what
    // was read and comparing the text covers them instead.
    EXPECT_EQ(read->fonts_cached_at, cache.fonts_cached_at) << c.what;
    EXPECT_EQ(read->modified_at, cache.modified_at) << c.what;
    EXPECT_EQ(write_cache_json(*read), written) << c.what;
    // The font map writer and reader are checked the same way on their own.
    const auto map = read_font_map_json(write_font_map_json(cache.fonts));
    ASSERT_TRUE(map.has_value()) << c.what;
    EXPECT_EQ(write_font_map_json(*map), write_font_map_json(cache.fonts)) << c.what;
  }
}

// The font map's text is taken from a cache file only where the file holds the values as the
// writer spells them: whatever the reader would change must not reach a caller through it. Each
// edit leaves a file the reader takes, and reads to the same catalogue either way.
TEST(JsonReader, FontMapTextIsTakenFromTheFileOnlyWhereTheWriterWroteIt) {
  FontInfo variable = expected_face();
  variable.variation_axes = {{"wght", "Weight", 612.5F, 100, 900, 400, false},
                             {"opsz", "Optical size", std::numeric_limits<float>::quiet_NaN(), 6, 72, 12, true}};
  FontInfo other = expected_face();
  other.family = "G";
  other.italic = true;
  Cache cache;
  cache.fonts = {{"/f.ttf", {variable, other}}};
  cache.fonts_cached_at = {{"/f.ttf", CacheTime(1, 2)}};
  const std::string written = write_cache_json(cache).value();
  // The map without the NaN, which compares unequal to itself.
  const auto same_fonts = [](const FontMap& a, const FontMap& b) {
    return write_font_map_json(a) == write_font_map_json(b);
  };

  // text starts as "stale", so the check shows that the reader replaced it; on an unedited file it
  // must equal what write_font_map_json gives for the same map.
  std::string text = "stale";
  const auto read = read_cache_json(written, &text);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(same_fonts(read->fonts, cache.fonts));
  EXPECT_EQ(text, write_font_map_json(cache.fonts));

  // Minifying only removes white space, so an output buffer the size of the input is enough; it is
  // then cut to the size that minify reports.
  std::string compact(written.size(), ' ');
  std::size_t compact_size = 0;
  ASSERT_EQ(simdjson::minify(written.data(), written.size(), compact.data(), compact_size), simdjson::SUCCESS);
  compact.resize(compact_size);

  // Each edit keeps the file readable and the catalogue the same, so only taken tells the cases
  // apart: text must come back empty whenever reading would change a spelling, such as an escape,
  // a float's form, member order or indentation.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;  // first occurrences, in order
    bool taken;
    bool minified = false;
  } cases[] = {
      {"as written", {}, true},
      {"written without white space", {}, true, true},
      {"a member the reader does not know", {{R"("family": "F",)", R"("family": "F", "later": [1],)"}}, false},
      {"axes given as null", {{R"("italic": true,)", R"("italic": true, "variationAxes": null,)"}}, false},
      {"an escaped text", {{R"("style": "S")", R"("style": "\u0053")"}}, false},
      {"an escaped path", {{R"("/f.ttf": [)", R"("\/f.ttf": [)"}}, false},
      {"a float spelled another way", {{"612.5", "6.125e2"}}, false},
      {"members in another order",
       {{R"("weight": 400,)", ""}, {R"("user_installed": false)", R"("user_installed": false, "weight": 400)"}},
       false},
      {"a path given twice", {{R"("/f.ttf": [)", R"("/f.ttf": [], "/f.ttf": [)"}}, false},
      {"lines indented otherwise", {{R"(    "/f.ttf": [)", R"( "/f.ttf": [)"}}, false},
      // Found only once the text before it was laid out again where the file was read.
      {"the map's last line indented otherwise", {{"\n  },\n  \"fonts_cached_at\"", "\n },\n  \"fonts_cached_at\""}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = c.minified ? compact : written;
    for (const auto& [from, to] : c.edits) {
      const auto at = edited.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      edited.replace(at, from.size(), to);
    }
    // The same text variable is reused without clearing, so each refused case also checks that
    // text is emptied after an earlier case filled it.
    const auto back = read_cache_json(edited, &text);
    ASSERT_TRUE(back.has_value()) << edited;
    EXPECT_TRUE(same_fonts(back->fonts, cache.fonts));
    EXPECT_EQ(text.empty(), !c.taken) << text;
    // Taken, it holds the same values, laid out as the file lays them out.
    if (c.taken) {
      EXPECT_TRUE(same_fonts(read_font_map_json(text).value(), cache.fonts)) << text;
    }
  }
  // A file that fails to read must also leave text empty.
  EXPECT_FALSE(read_cache_json(written.substr(0, written.size() / 2), &text).has_value());
  EXPECT_TRUE(text.empty());
}

TEST(JsonReader, EveryFloatReadsBackAsItself) {
  // A fixed seed makes every run try the same 20,000 bit patterns; only infinities and NaNs are
  // skipped, so subnormals and both zeros can be drawn as well.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    const auto value = std::bit_cast<float>(bits(random));
    if (!std::isfinite(value)) continue;
    FontInfo info = expected_face();
    info.variation_axes = {{"t", "n", value, value, value, value, false}};
    const auto fonts = read_font_map_json(write_font_map_json({{"/f", {info}}}));
    ASSERT_TRUE(fonts.has_value());
    const float back = fonts->at("/f").at(0).variation_axes->at(0).value;
    // Comparing bits rather than floats also tells -0 from 0, which == would treat as equal.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << value;
  }
}

TEST(JsonReader, TextList) {
  EXPECT_EQ(read_text_list_json(R"([ "/a.ttf" , "/b\u00e9.otf" ])"),
            (std::vector<std::string>{"/a.ttf", "/b\xC3\xA9.otf"}));
  EXPECT_EQ(read_text_list_json("[]"), std::vector<std::string>{});
  for (const char* bad : {"", "{}", R"(["a", 1])", R"(["a",])", R"(["a"] ["b"])", "[null]"}) {
    EXPECT_FALSE(read_text_list_json(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace font_lib

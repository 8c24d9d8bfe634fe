// The CoreText reader against descriptors registered with the stand-in's registry.
#include <CoreText/CoreText.h>
#include <CoreText/StandInRegistry.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cf_builders.h"
#include "parsing/coretext_reader.h"
#include "parsing/font.h"

namespace {

using namespace cf_builders;

// Describes one descriptor to register. The defaults give a complete descriptor with all four
// names and a file URL. Each has_* flag puts a null in place of that attribute while keeping the
// string, which lets a test drop one name at a time. traits, variation and axes are raw references
// that the caller must keep alive until the descriptor is built; null means no such attribute.
struct DescriptorSpec {
  std::string postscript = "Acme-Regular";
  std::string family = "Acme";
  std::string style = "Regular";
  std::string url_path = "/fonts/acme.ttf";
  CFDictionaryRef traits = nullptr;
  CFDictionaryRef variation = nullptr;
  CFArrayRef axes = nullptr;
  bool has_postscript = true;
  bool has_family = true;
  bool has_style = true;
  bool has_url = true;
};

// Builds the CF strings and the URL, then an attribute dictionary from the six keys. The axes go
// to CreateDescriptor separately, not through the dictionary. The returned AutoCFRelease owns the
// new descriptor.
AutoCFRelease<CTFontDescriptorRef> Descriptor(const DescriptorSpec& wanted) {
  const auto postscript = String(wanted.postscript);
  const auto family = String(wanted.family);
  const auto style = String(wanted.style);
  const auto url = FileUrl(wanted.url_path);
  const auto attributes = Dictionary({
      {kCTFontNameAttribute, wanted.has_postscript ? postscript.get() : nullptr},
      {kCTFontFamilyNameAttribute, wanted.has_family ? family.get() : nullptr},
      {kCTFontStyleNameAttribute, wanted.has_style ? style.get() : nullptr},
      {kCTFontURLAttribute, wanted.has_url ? url.get() : nullptr},
      {kCTFontTraitsAttribute, wanted.traits},
      {kCTFontVariationAttribute, wanted.variation},
  });
  return AutoCFRelease<CTFontDescriptorRef>(coretext_standin::CreateDescriptor(attributes.get(), wanted.axes));
}

// Registers the descriptors for `path` and unregisters them when the test ends.
class Registration {
 public:
  // The descriptors are kept in `descriptors` so the raw pointers in `elements` stay valid until
  // the array is registered. The order of specs is the order in which ParseFontsFromPathOS returns
  // fonts, and the tests index fonts[i] against specs[i] on that basis.
  Registration(std::string path, const std::vector<DescriptorSpec>& specs) : path_(std::move(path)) {
    std::vector<AutoCFRelease<CTFontDescriptorRef>> descriptors;
    std::vector<CFTypeRef> elements;
    for (const DescriptorSpec& wanted : specs) {
      descriptors.push_back(Descriptor(wanted));
      elements.push_back(descriptors.back().get());
    }
    coretext_standin::RegisterFontFile(path_, Array(elements).get());
  }
  // Unregistering when the test ends keeps one test's descriptors from answering in a later test
  // that uses the same path. Copying is deleted so the unregister runs only once.
  ~Registration() { coretext_standin::UnregisterFontFile(path_); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  std::string path_;
};

// Registers one descriptor per trait value, each with a traits dictionary that holds only `key`.
// The numbers and dictionaries vectors keep those CF objects alive while Registration builds the
// descriptors. The registration ends when the function returns, so the returned fonts must already
// be plain values.
std::vector<bindings::Font> ReadWithTrait(CFStringRef key, const std::vector<double>& traits) {
  std::vector<AutoCFRelease<CFNumberRef>> numbers;
  std::vector<AutoCFRelease<CFDictionaryRef>> dictionaries;
  std::vector<DescriptorSpec> specs;
  for (const double trait : traits) {
    numbers.push_back(Float(trait));
    dictionaries.push_back(Dictionary({{key, numbers.back().get()}}));
    // Only .traits is set, so every descriptor gets the default names and URL.
    specs.push_back({.traits = dictionaries.back().get()});
  }
  const Registration registration("/fonts/traits.ttf", specs);
  return bindings::ParseFontsFromPathOS("/fonts/traits.ttf");
}

// The pairs bracket each threshold with values on both sides. For example, 0.2 stays at 400 while
// 0.23 gives 500, and -0.39 stays at 400 while -0.4 gives 300. The ends, -1 and 1, give 100 and
// 900. With no width trait, stretch takes its default of 5.
TEST(ParseFontsFromPathOS, WeightFromTheWeightTrait) {
  const std::vector<double> traits = {0.23, 0.2, -0.4, -0.39, 0.62, 0.61, 0.5, 0.4, 0.3,
                                      -0.8, -0.6, 1, -1};
  const std::vector<std::int32_t> weights = {500, 400, 300, 400, 900, 800, 800, 700, 600,
                                             100, 200, 900, 100};
  const std::vector<bindings::Font> fonts = ReadWithTrait(kCTFontWeightTrait, traits);
  ASSERT_EQ(fonts.size(), traits.size());
  for (std::size_t i = 0; i < traits.size(); ++i) {
    EXPECT_EQ(fonts[i].weight, weights[i]) << traits[i];
    EXPECT_EQ(fonts[i].stretch, 5);
  }
}

TEST(ParseFontsFromPathOS, WidthClassFromTheWidthTrait) {
  // w = (t + 1) * 0.5 * 9, then the first class whose upper bound w stays below.
  const std::vector<double> traits = {-1, -0.78, -0.77, 0, 0.77, 0.78, 1};
  const std::vector<std::int32_t> classes = {1, 1, 2, 5, 8, 9, 9};
  const std::vector<bindings::Font> fonts = ReadWithTrait(kCTFontWidthTrait, traits);
  ASSERT_EQ(fonts.size(), traits.size());
  for (std::size_t i = 0; i < traits.size(); ++i) {
    EXPECT_EQ(fonts[i].stretch, classes[i]) << traits[i];
    EXPECT_EQ(fonts[i].weight, 400);
  }
}

// There are three descriptors. The first has weight and width stored as integer CFNumbers, and the
// test shows these are ignored in favour of 400 and 5, while its float slant of -0.1 makes it
// italic. The second has a slant of exactly 0, which is upright. The third has no traits
// dictionary at all and takes every default.
TEST(ParseFontsFromPathOS, MissingOrIntegerTraitsTakeTheDefaults) {
  const auto slant = Float(-0.1);
  const auto integer_weight = Int(1);
  const auto integer_width = Int(-1);
  const auto traits = Dictionary({{kCTFontWeightTrait, integer_weight.get()},
                                  {kCTFontWidthTrait, integer_width.get()},
                                  {kCTFontSlantTrait, slant.get()}});
  const auto zero_slant = Float(0);
  const auto upright = Dictionary({{kCTFontSlantTrait, zero_slant.get()}});
  const Registration registration(
      "/fonts/defaults.ttf", {{.traits = traits.get()}, {.traits = upright.get()}, {}});
  const std::vector<bindings::Font> fonts = bindings::ParseFontsFromPathOS("/fonts/defaults.ttf");
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0].weight, 400);
  EXPECT_EQ(fonts[0].stretch, 5);
  EXPECT_TRUE(fonts[0].italic);
  EXPECT_FALSE(fonts[1].italic);
  EXPECT_EQ(fonts[2].weight, 400);
  EXPECT_EQ(fonts[2].stretch, 5);
  EXPECT_FALSE(fonts[2].italic);
}

// All four descriptors share one axis array. The axis without an identifier is dropped, so three
// axes are left. Each axis's value comes from the instance's variation dictionary, keyed by tag; a
// missing setting takes the axis default. Weight, stretch and italic then follow the wght, wdth
// and slnt values, but only for descriptors that have variation settings. A slant value of -10 is
// kept even though it lies outside the axis's 0..0 range.
TEST(ParseFontsFromPathOS, AxesTakeTheDescriptorSettingsOrTheDefaults) {
  const auto wght = Tag("wght"), wdth = Tag("wdth"), slnt = Tag("slnt");
  const auto n100 = Float(100), n900 = Float(900), n400 = Float(400), n50 = Float(50),
             n200 = Float(200), n_10 = Float(-10), n0 = Float(0), n0_1 = Float(0.1);
  const auto weight_name = String("Weight"), width_name = String("Width");
  const auto weight_axis = Dictionary({{kCTFontVariationAxisIdentifierKey, wght.get()},
                                       {kCTFontVariationAxisNameKey, weight_name.get()},
                                       {kCTFontVariationAxisMinimumValueKey, n100.get()},
                                       {kCTFontVariationAxisMaximumValueKey, n900.get()},
                                       {kCTFontVariationAxisDefaultValueKey, n400.get()}});
  // The width axis's default is 0.1, to show the rounding to single precision.
  const auto width_axis = Dictionary({{kCTFontVariationAxisIdentifierKey, wdth.get()},
                                      {kCTFontVariationAxisNameKey, width_name.get()},
                                      {kCTFontVariationAxisMinimumValueKey, n50.get()},
                                      {kCTFontVariationAxisMaximumValueKey, n200.get()},
                                      {kCTFontVariationAxisDefaultValueKey, n0_1.get()}});
  // No name and integer limits: "" and zeros.
  const auto int_min = Int(-10), int_max = Int(0);
  const auto slant_axis = Dictionary({{kCTFontVariationAxisIdentifierKey, slnt.get()},
                                      {kCTFontVariationAxisMinimumValueKey, int_min.get()},
                                      {kCTFontVariationAxisMaximumValueKey, int_max.get()}});
  // This axis is dropped entirely. It sits second in the array, so the width and slant axes move
  // up to positions 1 and 2.
  const auto no_identifier = Dictionary({{kCTFontVariationAxisNameKey, weight_name.get()}});
  const auto axes = Array({weight_axis.get(), no_identifier.get(), width_axis.get(), slant_axis.get()});

  const auto n650 = Float(650), n75 = Float(75);
  const auto integer_setting = Int(300);
  // Italic instance without a width setting; upright condensed one; one with an integer weight
  // setting (taken as 0).
  const auto italic = Dictionary({{wght.get(), n650.get()}, {slnt.get(), n_10.get()}});
  const auto condensed = Dictionary({{wght.get(), n200.get()}, {wdth.get(), n75.get()}, {slnt.get(), n0.get()}});
  const auto integer = Dictionary({{wght.get(), integer_setting.get()}});
  const auto heavy = Float(0.7);
  const auto heavy_traits = Dictionary({{kCTFontWeightTrait, heavy.get()}});
  const Registration registration(
      "/fonts/variable.ttf",
      {{.postscript = "Acme-SemiBoldItalic", .variation = italic.get(), .axes = axes.get()},
       {.postscript = "Acme-ExtraLightCondensed", .variation = condensed.get(), .axes = axes.get()},
       {.postscript = "Acme-Integer", .variation = integer.get(), .axes = axes.get()},
       // No variation settings: no axes, classes from the traits.
       {.postscript = "Acme-Default", .traits = heavy_traits.get(), .axes = axes.get()}});

  const std::vector<bindings::Font> fonts = bindings::ParseFontsFromPathOS("/fonts/variable.ttf");
  ASSERT_EQ(fonts.size(), 4u);
  // The expected values are compared exactly, so 0.1 must be the float value widened back to
  // double, not the double literal.
  const double tenth = static_cast<double>(0.1f);
  const std::vector<bindings::FontVariationAxis> italic_axes = {
      {"wght", "Weight", 650, 100, 900, 400, false},
      {"wdth", "Width", tenth, 50, 200, tenth, false},
      {"slnt", "", -10, 0, 0, 0, false}};
  // For the italic instance, the width axis has no setting, so its value is its default, tenth.
  // The slant axis has a value of -10 and limits read as zero.
  ASSERT_EQ(fonts[0].variation_axes.size(), 3u);
  for (std::size_t t = 0; t < 3; ++t) {
    const auto& got = fonts[0].variation_axes[t];
    const auto& want = italic_axes[t];
    EXPECT_EQ(got.tag, want.tag);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.value, want.value) << want.tag;
    EXPECT_EQ(got.min, want.min) << want.tag;
    EXPECT_EQ(got.max, want.max) << want.tag;
    EXPECT_EQ(got.default_value, want.default_value) << want.tag;
    EXPECT_FALSE(got.hidden);
  }
  EXPECT_EQ(fonts[0].weight, 650);
  EXPECT_EQ(fonts[0].stretch, 1);  // width 0.1 %
  EXPECT_TRUE(fonts[0].italic);

  // wght 200 gives weight 200. wdth 75 gives class 3. slnt 0 gives upright.
  EXPECT_EQ(fonts[1].weight, 200);
  EXPECT_EQ(fonts[1].stretch, 3);
  EXPECT_FALSE(fonts[1].italic);

  // The integer weight setting is read as 0, and the weight class follows that 0 instead of
  // falling back to 400.
  ASSERT_EQ(fonts[2].variation_axes.size(), 3u);
  EXPECT_EQ(fonts[2].variation_axes[0].value, 0);
  EXPECT_EQ(fonts[2].weight, 0);

  // The axis array alone produces no axes. Without variation settings the classes come from the
  // traits, so the 0.7 weight trait gives 900.
  EXPECT_TRUE(fonts[3].variation_axes.empty());
  EXPECT_EQ(fonts[3].weight, 900);
}

// Eight descriptors are registered and three are kept: Acme-Regular, Acme-Elsewhere and Acme-Long.
// A descriptor is skipped when its PostScript name starts with a dot, or when any of the
// PostScript name, family, style or URL attribute is missing. A name that is present but converts
// to "" is kept, as fonts[2].family shows.
TEST(ParseFontsFromPathOS, SkipsDescriptorsWithoutTheFourNames) {
  const std::string long_name(4096, 'a');
  const Registration registration(
      "/fonts/skips.ttc",
      {{.postscript = ".SFNS-Regular"},
       {.postscript = "Acme-Regular"},
       {.postscript = "Acme-NoName", .has_postscript = false},
       {.postscript = "Acme-NoFamily", .has_family = false},
       {.postscript = "Acme-NoStyle", .has_style = false},
       {.postscript = "Acme-NoUrl", .has_url = false},
       // The path comes from the descriptor's own URL, not from the one asked for.
       {.postscript = "Acme-Elsewhere", .url_path = "/private/fonts/acme.ttf"},
       // Texts that need 4096 bytes or more do not fit ToString's buffer.
       {.postscript = "Acme-Long", .family = long_name, .style = long_name.substr(1)}});
  const std::vector<bindings::Font> fonts = bindings::ParseFontsFromPathOS("/fonts/skips.ttc");
  ASSERT_EQ(fonts.size(), 3u);
  EXPECT_EQ(fonts[0].postscript, "Acme-Regular");
  EXPECT_EQ(fonts[0].path, "/fonts/acme.ttf");
  EXPECT_EQ(fonts[0].family, "Acme");
  EXPECT_EQ(fonts[0].style, "Regular");
  EXPECT_EQ(fonts[1].path, "/private/fonts/acme.ttf");
  EXPECT_EQ(fonts[2].family, "");
  EXPECT_EQ(fonts[2].style, long_name.substr(1));
}

// This registers by hand, without Registration, so the file can be unregistered in the middle of
// the test. The null first entry is skipped and the descriptor after it is still read. Once the
// file is unregistered, and for an empty path, the result is empty.
TEST(ParseFontsFromPathOS, NullEntriesAndUnregisteredFilesGiveNothing) {
  const auto descriptor = Descriptor({});
  coretext_standin::RegisterFontFile("/fonts/nulls.ttf", Array({nullptr, descriptor.get()}).get());
  EXPECT_EQ(bindings::ParseFontsFromPathOS("/fonts/nulls.ttf").size(), 1u);
  coretext_standin::UnregisterFontFile("/fonts/nulls.ttf");
  EXPECT_TRUE(bindings::ParseFontsFromPathOS("/fonts/nulls.ttf").empty());
  EXPECT_TRUE(bindings::ParseFontsFromPathOS("").empty());
}

// Only a CFString value produces text, and it comes back as its UTF-8 bytes. A number under the
// key, a missing key and a null dictionary all give "".
TEST(GetCStringFromDictionary, ReadsStringsOnly) {
  const auto text = String("Gr\xC3\xA2s \xE2\x82\xAC \xF0\x9F\x98\x80");
  const auto number = Float(1);
  const auto dictionary = Dictionary({{kCTFontVariationAxisNameKey, text.get()},
                                      {kCTFontVariationAxisDefaultValueKey, number.get()}});
  EXPECT_EQ(bindings::GetCStringFromDictionary(dictionary.get(), kCTFontVariationAxisNameKey),
            "Gr\xC3\xA2s \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(bindings::GetCStringFromDictionary(dictionary.get(), kCTFontVariationAxisDefaultValueKey), "");
  EXPECT_EQ(bindings::GetCStringFromDictionary(dictionary.get(), kCTFontVariationAxisMinimumValueKey), "");
  EXPECT_EQ(bindings::GetCStringFromDictionary(nullptr, kCTFontVariationAxisNameKey), "");
}

// get_font tries FreeType first and asks CoreText only when FreeType returns no records. The
// script file cannot be read as a font at all. The dotted fixture is read but produces no records.
// The collection produces three faces from FreeType, so its registered NotAsked-Regular never
// appears. Each Registration covers a different path, and all three stay registered until the test
// ends.
TEST(GetFont, FallsBackToCoreTextOnlyWhenFreeTypeGivesNothing) {
  // A file FreeType cannot read: the registered descriptors answer, with the path CoreText gives.
  const std::string unreadable = VEXLO_FONT_FIXTURES "/make_fixtures.py";
  const std::string dotted = VEXLO_FONT_FIXTURES "/dot_postscript.ttf";
  const std::string readable = VEXLO_FONT_FIXTURES "/collection.ttc";
  const Registration first(unreadable, {{.postscript = "Acme-Bold", .style = "Bold",
                                         .url_path = unreadable}});
  // FreeType reads the face but rejects it; CoreText is still asked.
  const Registration second(dotted, {{.postscript = "AcmeHidden-Regular", .url_path = dotted}});
  const Registration third(readable, {{.postscript = "NotAsked-Regular", .url_path = readable}});

  const std::vector<font_lib::Font> fonts = font_lib::get_font(unreadable);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].postscript, "Acme-Bold");
  // The URL given for the fallback font is the script's own path, so this checks that the path is
  // copied from CoreText's URL.
  EXPECT_EQ(fonts[0].path, unreadable);
  EXPECT_EQ(fonts[0].style, "Bold");

  const std::vector<font_lib::Font> hidden = font_lib::get_font(dotted);
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].postscript, "AcmeHidden-Regular");

  const std::vector<font_lib::Font> collection = font_lib::get_font(readable);
  ASSERT_EQ(collection.size(), 3u);
  EXPECT_EQ(collection[0].postscript, "AcmeTrio-Narrow");
}

}  // namespace

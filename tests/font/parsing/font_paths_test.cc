// Font enumeration through the CoreText stand-in, which lists fontconfig's fonts. This binary
// points fontconfig at a configuration of its own (FONTCONFIG_FILE) before its first fontconfig
// call, so it runs apart from the other tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cf_builders.h"
#include "font_folders/font_folders.h"
#include "parsing/enumeration.h"
#include "parsing/font.h"
#include "support/fontconfig_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FontPathsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new font_lib::testing::TempFolder("vexlo_font_paths");
    fs::create_directory(Fonts());
    fs::create_directory(root_->path() / "cache");
    font_lib::testing::write_fontconfig_file(root_->path() / "fonts.conf", Fonts(), root_->path() / "cache");
    ASSERT_EQ(setenv("FONTCONFIG_FILE", (root_->path() / "fonts.conf").c_str(), 1), 0);
  }

  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  static fs::path Fonts() { return root_->path() / "fonts"; }

  static void AddFont(const char* fixture, const std::string& name) {
    fs::copy_file(fs::path(VEXLO_FONT_FIXTURES) / fixture, Fonts() / name,
                  fs::copy_options::overwrite_existing);
  }

  static std::string InFonts(const std::string& name) { return (Fonts() / name).string(); }

  static font_lib::testing::TempFolder* root_;
};

font_lib::testing::TempFolder* FontPathsTest::root_ = nullptr;

TEST_F(FontPathsTest, ListsEveryFontFileOnceByBytesAndFollowsChanges) {
  AddFont("question_typographic.ttf", "alpha.ttf");
  AddFont("question_mac.ttf", "Zeta.ttf");
  AddFont("collection.ttc", "trio.ttc");  // three faces, one file
  AddFont("variable.ttf", "variable.ttf");  // four instances, one file
  std::ofstream(Fonts() / "notes.txt") << "not a font\n";

  // Upper-case letters sort before lower-case ones.
  const std::vector<std::string> initial = {InFonts("Zeta.ttf"), InFonts("alpha.ttf"),
                                            InFonts("trio.ttc"), InFonts("variable.ttf")};
  EXPECT_EQ(font_lib::get_font_paths(), initial);

  AddFont("no_family.ttc", "beta.ttc");
  EXPECT_EQ(font_lib::get_font_paths(),
            (std::vector<std::string>{InFonts("Zeta.ttf"), InFonts("alpha.ttf"),
                                      InFonts("beta.ttc"), InFonts("trio.ttc"),
                                      InFonts("variable.ttf")}));

  fs::remove(Fonts() / "beta.ttc");
  EXPECT_EQ(font_lib::get_font_paths(), initial);
}

// The catalogue lists from the font folders straight where it can; it must get the same list as
// the round trip through CoreText gives, odd names included.
TEST_F(FontPathsTest, FontFolderListingIsWhatTheEnumerationGives) {
  AddFont("question_mac.ttf", "plain.ttf");
  AddFont("question_mac.ttf", "caf\xC3\xA9.ttf");  // UTF-8: kept
  AddFont("question_mac.ttf", "latin1_caf\xE9.ttf");  // not UTF-8: no URL, so not listed
  const auto listing = font_folders::ListFontFiles();
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->paths, font_lib::get_font_paths());
  EXPECT_EQ(std::count(listing->paths.begin(), listing->paths.end(), InFonts("latin1_caf\xE9.ttf")), 0);
  EXPECT_EQ(std::count(listing->paths.begin(), listing->paths.end(), InFonts("caf\xC3\xA9.ttf")), 1);
  for (const char* name : {"plain.ttf", "caf\xC3\xA9.ttf", "latin1_caf\xE9.ttf"}) {
    fs::remove(Fonts() / name);
  }
}

// A subfolder's files fall among its siblings where their paths sort, not after them: "a/" sorts
// between "a.ttf" and "a0.ttf", and so on for the bytes around the slash.
TEST_F(FontPathsTest, FilesOfSubfoldersSortAmongTheirSiblingsByBytes) {
  fs::create_directories(Fonts() / "a" / "deeper");
  fs::create_directories(Fonts() / "a.d");
  const std::vector<std::string> names = {"a-b.ttf", "a.ttf", "a/z.ttf", "a/deeper/m.otf", "a/Y.ttf",
                                          "a.d/k.ttf", "a0.ttf", "\xC3\xA9.ttf", "ab.woff2"};
  for (const auto& name : names) AddFont("question_mac.ttf", name);
  const std::vector<std::string> before = font_lib::get_font_paths();
  std::vector<std::string> expected;
  for (const auto& name : names) expected.push_back(InFonts(name));
  for (const auto& path : before) {
    if (std::find(expected.begin(), expected.end(), path) == expected.end()) expected.push_back(path);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(before, expected);
  for (const auto& name : names) fs::remove(Fonts() / name);
  fs::remove_all(Fonts() / "a");
  fs::remove_all(Fonts() / "a.d");
}

TEST(AvailableFontsPathsToSet, CollapsesEqualPathsAndUnconvertibleOnes) {
  const std::string too_long = "/" + std::string(4095, 'a');  // 4096 bytes: does not fit
  const auto b = cf_builders::FileUrl("/fonts/b.ttf");
  const auto a = cf_builders::FileUrl("/fonts/a.ttf");
  const auto b_again = cf_builders::FileUrl("/fonts/b.ttf");
  const auto long1 = cf_builders::FileUrl(too_long);
  const auto long2 = cf_builders::FileUrl(too_long + "b");
  const auto urls = cf_builders::Array({b.get(), a.get(), b_again.get(), long1.get(), long2.get()});

  std::set<std::string> paths;
  CFArrayApplyFunction(urls.get(), CFRangeMake(0, CFArrayGetCount(urls.get())),
                       &bindings::AvailableFontsPathsToSet, &paths);
  EXPECT_EQ(paths, (std::set<std::string>{"", "/fonts/a.ttf", "/fonts/b.ttf"}));
}

TEST(ToString, ConvertsUpTo4095Bytes) {
  const std::string fits = std::string(4093, 'a') + "\xC3\xA9";  // 4095 bytes
  EXPECT_EQ(bindings::ToString(cf_builders::String(fits).get()), fits);
  EXPECT_EQ(bindings::ToString(cf_builders::String(fits + "a").get()), "");
  EXPECT_EQ(bindings::ToString(cf_builders::String("").get()), "");
  EXPECT_EQ(bindings::ToString(nullptr), "");
}

}  // namespace

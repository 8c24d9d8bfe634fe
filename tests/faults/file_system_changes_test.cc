// What may happen to the font folders between two calls, beyond the plain adding and removing of
// files: a path that comes to name another file whose times lie before the last collection (a
// symbolic link pointed elsewhere, a folder prepared earlier swapped in, an older file renamed
// over a listed one), a file replaced by one without readable faces, files that come and go by
// the hundred, a link to the root folder, a configuration file that appears. Each row: nothing
// crashes, the next call lists what a catalogue built afresh would list, and the call after it
// asks the agent nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cache_file/font_limits.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/testing/reset_catalogue.h"
#include "catalogue_checks.h"
#include "support/catalogue_env.h"
#include "support/scoped_env.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using font_lib::testing::CatalogueEnv;
using font_lib::testing::read_text;
using font_lib::testing::write_text;

std::string fixture(const std::string& name) { return (fs::path(VEXLO_FONT_FIXTURES) / name).string(); }

// Every font file the listing should find, as a catalogue built from nothing would hold it (links
// to folders are not followed; none of the rows links to a folder it should list).
FontMap faces_under(const fs::path& folder) {
  FontMap fonts;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    auto faces = font_lib::get_font_infos_for_font(path);
    if (faces.empty() || font_lib::exceeded_font_limit(path, faces) != font_lib::FontLimit::none) continue;
    fonts[path] = std::move(faces);
  }
  return fonts;
}

struct Row {
  const char* name;
  // Prepares what the change needs before the catalogue is built (so that it is older than the
  // catalogue's stamps), then makes the change.
  std::function<void(CatalogueEnv&)> prepare;
  std::function<void(CatalogueEnv&)> change;
  // The paths whose faces the change brings, to be reported as modified; nothing when the
  // catalogue does not change at all.
  std::function<std::optional<std::vector<std::string>>(CatalogueEnv&)> modified;
};

TEST(FileSystemChanges, NextCallListsWhatIsThereNow) {
  const auto none = [](CatalogueEnv&) { return std::optional(std::vector<std::string>{}); };
  const auto unchanged = [](CatalogueEnv&) { return std::optional<std::vector<std::string>>(); };
  const std::vector<Row> rows{
      {"a link pointed at another, older file",
       [](CatalogueEnv& env) {
         fs::create_directories(env.root() / "store");
         fs::copy_file(fixture("question_mac.ttf"), env.root() / "store/a.ttf");
         fs::copy_file(fixture("variable.ttf"), env.root() / "store/b.ttf");
         fs::create_symlink(env.root() / "store/a.ttf", env.font_path("link.ttf"));
       },
       [](CatalogueEnv& env) {
         fs::remove(env.font_path("link.ttf"));
         fs::create_symlink(env.root() / "store/b.ttf", env.font_path("link.ttf"));
       },
       [](CatalogueEnv& env) { return std::optional(std::vector<std::string>{env.font_path("link.ttf")}); }},
      {"a folder prepared earlier swapped in",
       [](CatalogueEnv& env) {
         env.add_fixture("question_mac.ttf", "set/face.ttf");
         fs::create_directories(env.root() / "prepared");
         fs::copy_file(fixture("variable.ttf"), env.root() / "prepared/face.ttf");
       },
       [](CatalogueEnv& env) {
         fs::rename(env.font_path("set"), env.root() / "old_set");
         fs::rename(env.root() / "prepared", env.font_path("set"));
       },
       [](CatalogueEnv& env) { return std::optional(std::vector<std::string>{env.font_path("set/face.ttf")}); }},
      {"an older file renamed over a listed one",
       [](CatalogueEnv& env) {
         env.add_fixture("question_mac.ttf", "renamed.ttf");
         fs::copy_file(fixture("collection.ttc"), env.root() / "older.ttf");
       },
       [](CatalogueEnv& env) { fs::rename(env.root() / "older.ttf", env.font_path("renamed.ttf")); },
       [](CatalogueEnv& env) { return std::optional(std::vector<std::string>{env.font_path("renamed.ttf")}); }},
      {"a file cut short", [](CatalogueEnv& env) { env.add_fixture("variable.ttf", "cut.ttf"); },
       [](CatalogueEnv& env) { fs::resize_file(env.font_path("cut.ttf"), 100); }, none},
      {"a file overwritten with garbage", [](CatalogueEnv& env) { env.add_fixture("variable.ttf", "garbage.ttf"); },
       [](CatalogueEnv& env) { write_text(env.font_path("garbage.ttf"), std::string(5000, 'x')); }, none},
      {"a file replaced by one over the limits",
       [](CatalogueEnv& env) { env.add_fixture("variable.ttf", "grown.ttf"); },
       [](CatalogueEnv& env) { env.add_fixture("oversized/oversized.ttf", "grown.ttf"); }, none},
      {"a link to the root folder", [](CatalogueEnv&) {},
       [](CatalogueEnv& env) { fs::create_directory_symlink("/", env.font_path("root")); }, unchanged},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CatalogueEnv env;
    env.use_stand_in(RUN_REAL_AGENT);
    env.add_fixture("dot_postscript.ttf");
    row.prepare(env);
    font_lib::testing::wait_for_next_second();
    // Past the listing's own tick, so that the change must show through the files themselves.
    std::this_thread::sleep_for(300ms);
    FontMap expected = faces_under(env.root() / "fonts");
    ASSERT_EQ(font_lib::get_all_fonts(), expected);

    row.change(env);
    expected = faces_under(env.root() / "fonts");
    const FontMap seen = font_lib::get_all_fonts();
    EXPECT_EQ(seen, expected);
    std::optional<FontMap> modified;
    if (const auto paths = row.modified(env)) {
      modified.emplace();
      for (const auto& path : *paths) (*modified)[path] = expected.at(path);
    }
    EXPECT_EQ(font_lib::get_cache_modified_fonts(), modified);
    const auto stored = stored_cache(env);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fonts, expected);
    for (const auto& [path, when] : stored->fonts_cached_at) {
      EXPECT_TRUE(fs::exists(path)) << "a stamp of a file no longer listed: " << path;
    }

    const std::size_t runs = env.requests().size();
    EXPECT_EQ(font_lib::get_all_fonts(), expected);
    EXPECT_EQ(env.requests().size(), runs);
    font_lib::reset_catalogue_for_testing();
    EXPECT_EQ(font_lib::get_all_fonts(), expected);
    EXPECT_EQ(env.requests().size(), runs);
  }
}

// Files that cannot be read come and go by the hundred; the stamps the catalogue keeps do not
// grow with them.
TEST(FileSystemChanges, StampsOfVanishedFilesDoNotPileUp) {
  CatalogueEnv env;
  env.use_stand_in(RUN_REAL_AGENT);
  env.add_fixture("question_mac.ttf");
  (void)font_lib::get_all_fonts();
  for (int round = 0; round < 3; ++round) {
    std::vector<fs::path> junk;
    for (int i = 0; i < 300; ++i) {
      junk.push_back(env.font_path("round" + std::to_string(round) + "/" + std::to_string(i) + ".ttf"));
      write_text(junk.back(), "not a font");
    }
    (void)font_lib::get_all_fonts();
    EXPECT_EQ(stored_cache(env).value().fonts_cached_at.size(), 301U);
    fs::remove_all(env.font_path("round" + std::to_string(round)));
    (void)font_lib::get_all_fonts();
    EXPECT_EQ(stored_cache(env).value().fonts_cached_at.size(), 1U);
    EXPECT_EQ(stored_cache(env).value().fonts_read_from.size(), 1U);
  }
}

// The stock configuration includes the user's own fonts.conf if there is one. One that appears
// while the app runs, naming another font folder, is seen at the next call.
TEST(FileSystemChanges, ConfigurationFileThatAppearsIsRead) {
  CatalogueEnv env;
  env.use_stand_in(RUN_REAL_AGENT);
  const std::string first = env.add_fixture("question_mac.ttf");
  const font_lib::testing::ScopedEnv xdg("XDG_CONFIG_HOME", (env.root() / "xdg").string());
  const fs::path user_conf = env.root() / "xdg/fontconfig/fonts.conf";
  write_text(env.root() / "fontconfig/fonts.conf",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
             "  <dir>" + (env.root() / "fonts").string() + "</dir>\n"
             "  <cachedir>" + (env.root() / "fontconfig/cache").string() + "</cachedir>\n"
             "  <!-- <include>" + (env.root() / "commented_out.conf").string() + "</include> -->\n"
             "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/fonts.conf</include>\n"
             "</fontconfig>\n");
  font_lib::reset_catalogue_for_testing();
  EXPECT_EQ(font_lib::get_all_fonts(), faces_of({first}));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(font_lib::get_all_fonts(), faces_of({first}));

  fs::create_directories(env.root() / "more");
  const std::string second = (env.root() / "more/variable.ttf").string();
  fs::copy_file(fixture("variable.ttf"), second);
  write_text(user_conf, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + (env.root() / "more").string() +
                            "</dir>\n</fontconfig>\n");
  EXPECT_EQ(font_lib::get_all_fonts(), faces_of({first, second}));
}

}  // namespace
}  // namespace faults

// Cache files the catalogue did not write, or not in this shape: nested past any reason, edited by
// hand, stamped by a clock that ran ahead, written by an older version or naming other files,
// larger than the catalogue may be. Each row starts a process on such a file. Nothing may crash,
// no font may go missing, and the process after it finds a cache file it can use as it stands.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/file_stamp.h"
#include "base/text.h"
#include "cache_file/font_cache.h"
#include "cache_file/font_json_writer.h"
#include "cache_file/font_limits.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/testing/reset_catalogue.h"
#include "catalogue_checks.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace faults {
namespace {

using font_lib::Cache;
using font_lib::testing::CatalogueEnv;
using font_lib::testing::LogCapture;
using font_lib::testing::read_text;
using font_lib::testing::write_text;
using Level = spdlog::level::level_enum;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The cache file's text with `member` put first in the object that holds the first `anchor`.
std::string spliced(const std::string& text, const std::string& anchor, const std::string& member) {
  const auto at = text.find(anchor);
  EXPECT_NE(at, std::string::npos) << anchor;
  const auto brace = text.rfind('{', at);
  return text.substr(0, brace + 1) + member + "," + text.substr(brace + 1);
}

std::size_t runs_asking_for(const CatalogueEnv& env, const std::string& path) {
  std::size_t runs = 0;
  for (const auto& request : env.requests()) {
    for (const auto& asked : request.paths) runs += asked == path ? 1U : 0U;
  }
  return runs;
}

struct Row {
  const char* name;
  // Changes the good cache file, as read back, into the hostile one.
  std::function<void(Cache& cache, std::string& text, const std::vector<std::string>& paths)> plant;
  // Paths the next process must read again (all of them when the file is unusable).
  enum class Asks : std::uint8_t { none, first, all } asks;
};

TEST(HostileCacheFile, NextProcessKeepsEveryFontAndTheProcessAfterItFindsAUsableFile) {
  const auto far_future = font_lib::CacheTime(std::chrono::system_clock::now().time_since_epoch() +
                                              std::chrono::hours(24 * 365));
  const std::vector<Row> rows{
      {"a value nested 100,000 deep behind an unknown key",
       [](Cache&, std::string& text, const auto&) { text = spliced(text, "{", "\"later\": " + nested(100'000)); },
       Row::Asks::all},
      {"a value nested 100,000 deep in a face",
       [](Cache&, std::string& text, const auto&) {
         text = spliced(text, "\"family\"", "\"later\": " + nested(100'000));
       },
       Row::Asks::all},
      {"cut short", [](Cache&, std::string& text, const auto&) { text.resize(text.size() / 2); }, Row::Asks::all},
      {"another version", [](Cache& cache, std::string&, const auto&) { cache.version = 8; }, Row::Asks::all},
      {"a file listed without faces, edited in by hand",
       [](Cache& cache, std::string&, const auto& paths) { cache.fonts[paths[0]].clear(); }, Row::Asks::first},
      {"a stamp a year ahead of the clock",
       [&](Cache& cache, std::string&, const auto& paths) { cache.fonts_cached_at[paths[0]] = far_future; },
       Row::Asks::first},
      {"written by a version that kept no identities",
       [](Cache& cache, std::string&, const auto&) { cache.fonts_read_from.clear(); }, Row::Asks::none},
      {"an identity of another file",
       [](Cache& cache, std::string&, const auto& paths) { cache.fonts_read_from[paths[0]].file.inode += 1; },
       Row::Asks::first},
      {"a failure of another agent",
       [](Cache& cache, std::string&, const auto& paths) {
         cache.fonts_read_from[paths[0]].failed_agent = font_lib::FileIdentity{1, 2, 3, 4, 5};
       },
       Row::Asks::first},
      {"stamps and identities of 3,000 files long gone",
       [](Cache& cache, std::string&, const auto&) {
         for (int i = 0; i < 3000; ++i) {
           const std::string gone = "/gone/" + std::to_string(i) + ".ttf";
           cache.fonts_cached_at[gone] = font_lib::cache_time_now();
           cache.fonts_read_from[gone] = {};
         }
       },
       Row::Asks::none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CatalogueEnv env;
    env.use_stand_in(RUN_REAL_AGENT);
    const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"), env.add_fixture("variable.ttf"),
                                         env.add_fixture("collection.ttc")};
    const FontMap expected = faces_of(paths);
    ASSERT_EQ(fonts_in(font_lib::get_all_fonts_json()), expected);
    auto cache = stored_cache(env).value();
    std::string text = read_text(env.cache_file());
    row.plant(cache, text, paths);
    if (text == read_text(env.cache_file())) text = font_lib::write_cache_json(cache).value();
    write_text(env.cache_file(), text);

    const std::size_t runs_before = env.requests().size();
    font_lib::reset_catalogue_for_testing();  // a new process
    EXPECT_EQ(fonts_in(font_lib::get_all_fonts_json()), expected);
    switch (row.asks) {
      case Row::Asks::none: EXPECT_EQ(env.requests().size(), runs_before); break;
      case Row::Asks::first:
        EXPECT_EQ(runs_asking_for(env, paths[0]), 2U);
        EXPECT_EQ(runs_asking_for(env, paths[1]), 1U);
        break;
      case Row::Asks::all:
        for (const auto& path : paths) EXPECT_EQ(runs_asking_for(env, path), 2U) << path;
        break;
    }
    // What the next process finds: every font, stamped with its file, and nothing of the past.
    const auto stored = stored_cache(env);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fonts, expected);
    EXPECT_EQ(stored->fonts_cached_at.size(), paths.size());
    EXPECT_EQ(stored->fonts_read_from.size(), paths.size());
    for (const auto& path : paths) {
      ASSERT_EQ(stored->fonts_read_from.count(path), 1U) << path;
      EXPECT_EQ(stored->fonts_read_from.at(path).file, font_lib::file_identity(*base::file_stamp(path)));
    }
    const std::size_t runs_after = env.requests().size();
    font_lib::reset_catalogue_for_testing();
    EXPECT_EQ(fonts_in(font_lib::get_all_fonts_json()), expected);
    EXPECT_EQ(env.requests().size(), runs_after);
  }
}

// A start that finds nothing changed gives the text the cache file holds rather than writing it
// again, so what is edited into that text by hand must not reach a caller: the text given is the
// writer's for the faces read (its size does not depend on the order of the paths), with no file
// read again.
TEST(HostileCacheFile, HandEditedTextReachesNoCaller) {
  const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>> rows{
      {"a member the reader does not know",
       [](const std::string& text) { return spliced(text, "\"family\"", "\"later\": [1, {}]"); }},
      {"an escaped path",
       [](const std::string& text) {
         std::string edited = text;
         const auto at = edited.find("\"/", edited.find("\"fonts\""));
         return edited.replace(at, 2, "\"\\/");
       }},
      {"axes given as null",
       [](const std::string& text) {
         std::string edited = text;
         const auto at = edited.find("\"modified_at\"");
         return edited.insert(at, "\"variationAxes\": null, ");
       }},
  };
  for (const auto& [name, edit] : rows) {
    SCOPED_TRACE(name);
    CatalogueEnv env;
    env.use_stand_in(RUN_REAL_AGENT);
    const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"), env.add_fixture("collection.ttc")};
    const FontMap expected = faces_of(paths);
    ASSERT_EQ(fonts_in(font_lib::get_all_fonts_json()), expected);
    const std::string edited = edit(read_text(env.cache_file()));
    ASSERT_NE(edited, read_text(env.cache_file()));
    write_text(env.cache_file(), edited);

    const std::size_t runs_before = env.requests().size();
    font_lib::reset_catalogue_for_testing();  // a new process
    const std::string json = font_lib::get_all_fonts_json();
    EXPECT_EQ(fonts_in(json), expected);
    EXPECT_EQ(json.size(), font_lib::write_font_map_json(expected).size()) << json;
    EXPECT_EQ(env.requests().size(), runs_before);
  }
}

// A catalogue larger than the whole may be (written by a version without that bound): its
// largest file goes, with a warning naming it, and stays stamped, so that it is not read again
// until it changes; the rest is used as it is. The next process finds the file within bounds.
TEST(HostileCacheFile, CatalogueOverItsBoundLosesItsLargestFiles) {
  CatalogueEnv env;
  env.use_stand_in(RUN_REAL_AGENT);
  const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"), env.add_fixture("variable.ttf"),
                                       env.add_fixture("collection.ttc")};
  ASSERT_EQ(fonts_in(font_lib::get_all_fonts_json()), faces_of(paths));
  auto cache = stored_cache(env).value();
  // Far more text than the bound allows, on the first file: 2,000 faces of 12 KB each, 34 times.
  font_lib::FontInfo bloated = cache.fonts.at(paths[0]).front();
  bloated.family = std::string(12'000, 'F');
  cache.fonts[paths[0]].assign(2000 * 3, bloated);
  ASSERT_GT(font_lib::catalogue_json_bytes(cache.fonts), font_lib::kMaxCatalogueJsonBytes);
  write_text(env.cache_file(), font_lib::write_cache_json(cache).value());

  const std::size_t runs_before = env.requests().size();
  font_lib::reset_catalogue_for_testing();
  LogCapture capture;
  const auto fonts = fonts_in(font_lib::get_all_fonts_json());
  EXPECT_EQ(fonts, faces_of({paths[1], paths[2]}));
  EXPECT_EQ(env.requests().size(), runs_before);
  std::vector<std::string> warned;
  for (const auto& record : capture.records()) {
    if (record.level == Level::warn) warned.push_back(record.text);
  }
  ASSERT_EQ(warned.size(), 1U);
  EXPECT_TRUE(warned[0].starts_with("[fonts] font file left out of the catalogue, which would go past 67108864 bytes or 300000 faces with it ("))
      << warned[0];
  EXPECT_TRUE(warned[0].ends_with(base::quoted(paths[0]))) << warned[0];

  const auto stored = stored_cache(env);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->fonts, faces_of({paths[1], paths[2]}));
  EXPECT_EQ(stored->fonts_cached_at.count(paths[0]), 1U);
  font_lib::reset_catalogue_for_testing();
  LogCapture quiet;
  EXPECT_EQ(fonts_in(font_lib::get_all_fonts_json()), faces_of({paths[1], paths[2]}));
  for (const auto& record : quiet.records()) EXPECT_NE(record.level, Level::warn) << record.text;
}

}  // namespace
}  // namespace faults

// Two app processes calling getFonts at the same time on one HOME: both build or update the
// catalogue and both write the cache file. Each must answer with every face, and the file must end
// as one whole, readable catalogue (the last complete write wins), with no temporary file left.
// Where a whole cache file was there before the round, neither process may have found it
// unusable, although the other one may have been writing it at that moment.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "agent_client/child_process.h"
#include "catalogue_checks.h"
#include "support/catalogue_env.h"

#ifndef VEXLO_GET_FONTS_PROGRAM
#error "the build passes the path of the getFonts program"
#endif

namespace faults {
namespace {

using namespace std::chrono_literals;
using font_lib::testing::CatalogueEnv;

constexpr const char* FIXTURES[] = {"question_mac.ttf", "variable.ttf", "collection.ttc",
                                    "dot_postscript.ttf"};

// Both processes are released together; each gets the same time limit.
std::vector<font_lib::ChildOutput> get_fonts_in_two_processes() {
  std::vector<font_lib::ChildOutput> outputs(2);
  std::vector<std::thread> threads;
  for (auto& output : outputs) {
    threads.emplace_back([&output] {
      output = font_lib::run_child({VEXLO_GET_FONTS_PROGRAM}, {}, std::chrono::milliseconds(120s));
    });
  }
  for (auto& thread : threads) thread.join();
  return outputs;
}

TEST(ConcurrentGetFonts, TwoProcessesOnOneHomeLeaveAWholeCacheFile) {
  CatalogueEnv env;
  env.use_real_agent();
  // Enough files for one whole-list agent run, so that both processes are busy for a while.
  std::vector<std::string> paths;
  for (int i = 0; i < 160; ++i) {
    paths.push_back(env.add_fixture(FIXTURES[i % 4], "f" + std::to_string(i) + "_" + FIXTURES[i % 4]));
  }
  int added = 0;
  const auto add_font = [&] {
    paths.push_back(env.add_fixture("variable.ttf", "added" + std::to_string(++added) + ".ttf"));
  };
  const struct {
    const char* name;
    std::function<void()> change;
    bool whole_file_before;
  } rounds[] = {
      {"no cache file yet", [&] { fs::remove(env.cache_file()); }, false},
      {"no cache file yet, again", [&] { fs::remove(env.cache_file()); }, false},
      {"a font added", add_font, true},
      {"another font added", add_font, true},
      {"a font removed",
       [&] {
         fs::remove(paths.back());
         paths.pop_back();
       },
       true},
      {"a damaged cache file",
       [&] { font_lib::testing::write_text(env.cache_file(), "{\"fonts\": {"); }, false},
      {"no cache file yet, once more", [&] { fs::remove(env.cache_file()); }, false},
      {"a third font added", add_font, true},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.name);
    round.change();
    const FontMap expected = faces_of(paths);
    for (const auto& output : get_fonts_in_two_processes()) {
      EXPECT_TRUE(output.exited_with(0)) << output.err;
      EXPECT_EQ(fonts_in(output.out), expected);
      if (round.whole_file_before) {
        EXPECT_EQ(output.err.find("[fonts] creating new font_cache."), std::string::npos);
      }
    }
    const auto stored = stored_cache(env);
    ASSERT_TRUE(stored.has_value()) << "the cache file is not a whole catalogue";
    EXPECT_EQ(stored->version, font_lib::CACHE_VERSION);
    EXPECT_EQ(stored->fonts, expected);
    for (const auto& path : paths) EXPECT_EQ(stored->fonts_cached_at.count(path), 1U) << path;
    EXPECT_EQ(folder_entries(env.cache_file().parent_path()),
              std::set<std::string>{"font_cache.json"});
  }
}

}  // namespace
}  // namespace faults

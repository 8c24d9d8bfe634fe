// A font folder of 10,000 files (hard links of one small fixture): the catalogue is built through
// one whole-list agent run, lists every file with its faces, and writes and reads back a cache
// file of that size. The time of each step is printed for the log; nothing is asserted on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/font_catalogue.h"
#include "catalogue/testing/reset_catalogue.h"
#include "catalogue_checks.h"
#include "support/catalogue_env.h"

namespace faults {
namespace {

using font_lib::testing::CatalogueEnv;

constexpr int kFiles = 10'000;

template <class Step>
auto timed(const char* what, Step step) {
  const auto start = std::chrono::steady_clock::now();
  auto result = step();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("[  figure  ] %d font files: %s took %.0f ms\n", kFiles, what, took.count());
  return result;
}

std::string all_fonts_json() { return font_lib::get_all_fonts_json(); }

TEST(LargeFontFolder, TenThousandFilesAreAllCatalogued) {
  CatalogueEnv env;
  env.use_real_agent();
  const fs::path source = env.root() / "source.ttf";
  fs::copy_file(fs::path(VEXLO_FONT_FIXTURES) / "question_mac.ttf", source);
  std::vector<std::string> paths;
  paths.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.ttf", i);
    paths.push_back(env.font_path(name));
    fs::create_hard_link(source, paths.back());
  }
  // Every link shares one inode, so one file's faces are every file's faces.
  const auto faces = faces_of({paths.front()}).at(paths.front());
  ASSERT_FALSE(faces.empty());
  FontMap expected;
  for (const auto& path : paths) expected.emplace(path, faces);

  const auto built = fonts_in(timed("the first getFonts (listing, agent, write)", all_fonts_json));
  EXPECT_TRUE(built == expected) << "got " << (built ? built->size() : 0) << " files";
  const auto again = fonts_in(timed("a getFonts with nothing changed", all_fonts_json));
  EXPECT_TRUE(again == expected);
  font_lib::reset_catalogue_for_testing();
  const auto restarted = fonts_in(timed("a new process's first getFonts (read, update)", all_fonts_json));
  EXPECT_TRUE(restarted == expected);

  std::printf("[  figure  ] %d font files: the cache file has %ju bytes\n", kFiles,
              static_cast<std::uintmax_t>(fs::file_size(env.cache_file())));
  const auto stored = stored_cache(env);
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(stored->fonts == expected);
  EXPECT_EQ(stored->fonts_cached_at.size(), static_cast<std::size_t>(kFiles));
}

}  // namespace
}  // namespace faults

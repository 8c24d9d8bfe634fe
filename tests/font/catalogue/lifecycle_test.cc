// The process-wide catalogue from its first use on: building, reading and replacing the cache
// file, and what each update finds, collects and reports as modified. The real agent answers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/font_collect.h"
#include "catalogue/modified_fonts.h"
#include "catalogue/testing/reset_catalogue.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace font_lib {
namespace {

using testing::CatalogueEnv;
using testing::faces_of;
using testing::LogCapture;
using testing::LogRecord;
using Level = spdlog::level::level_enum;

// Keeps the records at one level in the order they were logged, so a test can check its info or
// warn lines exactly while ignoring every other level.
std::vector<std::string> texts_at(const LogCapture& capture, Level level) {
  std::vector<std::string> texts;
  for (const LogRecord& record : capture.records()) {
    if (record.level == level) texts.push_back(record.text);
  }
  return texts;
}

// Wall-clock seconds since the epoch; two calls around an update give the range that the recorded
// modified_at must fall into.
std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Parses the cache file on disk rather than the in-memory catalogue, and throws when parsing fails
// so the test fails instead of dereferencing an empty optional.
Cache stored_cache(const CatalogueEnv& env) {
  auto cache = read_cache_json(testing::read_text(env.cache_file()));
  if (!cache) throw std::runtime_error("the cache file is not readable");
  return *cache;
}

FontMap all_fonts() { return get_all_fonts(); }

std::optional<FontMap> modified_fonts() { return get_cache_modified_fonts(); }
std::optional<std::int64_t> modified_at() { return get_cache_modified_at(); }

// A catalogue built with the real agent from the named fixtures.
class Lifecycle : public ::testing::Test {
 protected:
  // Each test gets its own env_, so fixtures and the cache file never carry over between tests.
  void SetUp() override { env_.use_real_agent(); }

  std::string add(const std::string& fixture, const std::string& name = {}) {
    return env_.add_fixture(fixture, name);
  }

  CatalogueEnv env_;
};

// With no prior cache there is nothing to compare against, so the first build writes the file but
// leaves both modified_at and modified_fonts unset, on disk as well as in memory.
TEST_F(Lifecycle, FirstRunBuildsAndWritesTheCatalogueWithoutRecordingAChange) {
  const std::vector<std::string> paths = env_.add_every_font_fixture();
  LogCapture capture;
  const FontMap fonts = all_fonts();

  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{{Level::info, "[fonts] creating new font_cache."},
                                    {Level::info, "[fonts] trying in batches of 100..."},
                                    {Level::info, "[fonts] wrote font_cache to disk."}}));
  EXPECT_EQ(fonts, faces_of(paths));
  EXPECT_EQ(fonts.size(), 5U);
  EXPECT_EQ(get_all_fonts_json(), write_font_map_json(fonts));
  EXPECT_EQ(modified_at(), std::nullopt);
  EXPECT_EQ(modified_fonts(), std::nullopt);
  EXPECT_EQ(get_cache_modified_fonts_json(), std::nullopt);

  const Cache stored = stored_cache(env_);
  EXPECT_EQ(stored.fonts, fonts);
  EXPECT_EQ(stored.fonts_cached_at.size(), paths.size());  // faceless files are stamped too
  EXPECT_EQ(stored.version, CACHE_VERSION);
  EXPECT_EQ(stored.modified_at, std::nullopt);
  EXPECT_EQ(stored.modified_fonts, std::nullopt);
}

// Each case places an unreadable or outdated cache file before the first call; only the version
// mismatch logs a warning, while a truncated file and trailing text are rebuilt silently.
TEST(LifecycleStart, UnusableCacheFileIsReplaced) {
  FontInfo face;
  face.family = "Gone";
  Cache old;
  old.fonts = {{"/gone.ttf", {face}}};
  old.fonts_cached_at = {{"/gone.ttf", CacheTime(std::chrono::seconds(1'700'000'000))}};
  Cache version_8 = old;
  version_8.version = 8;
  const std::string valid = write_cache_json(old).value();

  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases{
      {"version 8", write_cache_json(version_8).value(), {"[fonts] cache versions don't match: 8 != 9"}},
      {"truncated", valid.substr(0, valid.size() / 2), {}},
      {"stray character after the document", valid + "x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh env per case, so each case starts with just one fixture and its own cache file.
    CatalogueEnv env;
    env.use_real_agent();
    const std::string font = env.add_fixture("question_mac.ttf");
    testing::write_text(env.cache_file(), c.file);
    LogCapture capture;
    const FontMap fonts = all_fonts();

    EXPECT_EQ(texts_at(capture, Level::warn), c.warnings);
    const auto infos = texts_at(capture, Level::info);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "[fonts] creating new font_cache."), 1);
    // The entry for /gone.ttf from the discarded file must vanish without being logged as a
    // removal.
    for (const auto& info : infos) EXPECT_FALSE(info.starts_with("[fonts] removed ")) << info;
    EXPECT_EQ(fonts, faces_of({font}));
    const Cache stored = stored_cache(env);
    EXPECT_EQ(stored.version, CACHE_VERSION);
    EXPECT_EQ(stored.fonts, fonts);
  }
}

// After a first build with two files, adding a third makes that file's faces the whole modified
// map, stamped with a time inside the call.
TEST_F(Lifecycle, AddedFontIsExactlyTheModifiedFontsUntilTheNextChange) {
  add("collection.ttc");
  add("question_mac.ttf");
  (void)all_fonts();

  const std::string added = add("variable.ttf");
  LogCapture capture;
  const std::int64_t before = seconds_now();
  const FontMap fonts = all_fonts();
  const std::int64_t after = seconds_now();

  EXPECT_EQ(texts_at(capture, Level::info),
            (std::vector<std::string>{"[fonts] found 3 paths on disk",
                                      "[fonts] font_cache doesn't contain: " + added + ".",
                                      "[fonts] trying in batches of 100...",
                                      "[fonts] wrote font_cache to disk."}));
  EXPECT_EQ(fonts.size(), 3U);
  const FontMap expected = faces_of({added});
  EXPECT_EQ(modified_fonts(), expected);
  EXPECT_EQ(get_cache_modified_fonts_json(), write_font_map_json(expected));
  ASSERT_TRUE(modified_at().has_value());
  EXPECT_GE(*modified_at(), before);
  EXPECT_LE(*modified_at(), after);

  // Nothing changed: nothing collected or written, and the record of the last change stays.
  const auto recorded_at = modified_at();
  // With no change on disk an update only counts paths: no collection, no write, and the last
  // recorded change is kept.
  LogCapture quiet;
  EXPECT_EQ(all_fonts(), fonts);
  EXPECT_EQ(texts_at(quiet, Level::info), std::vector<std::string>{"[fonts] found 3 paths on disk"});
  EXPECT_EQ(modified_at(), recorded_at);
  EXPECT_EQ(modified_fonts(), expected);

  // The file is written once the change is recorded, so a restarted app reports this very change.
  reset_catalogue_for_testing();
  // After the in-memory catalogue is reset, these values can only come from the file, which shows
  // the change was written along with the fonts.
  EXPECT_EQ(modified_at(), recorded_at);
  EXPECT_EQ(modified_fonts(), expected);
}

// A removal is a change with no faces to report: modified_fonts is an empty map rather than
// nullopt, so its JSON is "{}", and the file's stamp for the path is dropped.
TEST_F(Lifecycle, RemovedFontIsLoggedAndLeavesAnEmptyModifiedMap) {
  const std::string removed = add("collection.ttc");
  add("question_mac.ttf");
  add("variable.ttf");
  (void)all_fonts();

  std::filesystem::remove(removed);
  LogCapture capture;
  const FontMap fonts = all_fonts();
  EXPECT_EQ(texts_at(capture, Level::info),
            (std::vector<std::string>{"[fonts] found 2 paths on disk",
                                      "[fonts] removed " + removed + " from font_cache.",
                                      "[fonts] trying in batches of 100...",
                                      "[fonts] wrote font_cache to disk."}));
  EXPECT_EQ(fonts.count(removed), 0U);
  EXPECT_EQ(fonts.size(), 2U);
  EXPECT_EQ(modified_fonts(), FontMap{});
  EXPECT_EQ(get_cache_modified_fonts_json(), "{}");
  EXPECT_TRUE(modified_at().has_value());
  EXPECT_EQ(stored_cache(env_).fonts_cached_at.count(removed), 0U);
}

// chmod leaves the content alone but moves the status-change time; waiting for the next second
// makes sure the second-resolution time really differs, which the ASSERT_NE checks before the
// update runs.
TEST_F(Lifecycle, PermissionChangeCollectsTheFileAgain) {
  add("question_mac.ttf");
  const std::string changed = add("variable.ttf");
  (void)all_fonts();
  const std::int64_t old_time = status_change_time(changed);

  testing::wait_for_next_second();
  ASSERT_EQ(::chmod(changed.c_str(), 0600), 0);
  const std::int64_t new_time = status_change_time(changed);
  ASSERT_NE(new_time, old_time);
  LogCapture capture;
  const FontMap fonts = all_fonts();

  const auto infos = texts_at(capture, Level::info);
  ASSERT_GE(infos.size(), 2U);
  // Index 1 follows the "found N paths" line and names the new time, the old time and the path.
  EXPECT_EQ(infos[1], "[fonts] " + std::to_string(new_time) + " is not equal to " +
                          std::to_string(old_time) + ": " + changed);
  const FontMap expected = faces_of({changed});
  EXPECT_EQ(modified_fonts(), expected);
  // The face carries the new status-change time, so later updates compare against it.
  EXPECT_EQ(fonts.at(changed).front().modified_at, new_time);
}

// A BDF fixture under a .ttf name yields no faces, yet it gets a stamp in the cache file, so
// unchanged updates skip it instead of collecting it every time.
TEST_F(Lifecycle, FileWithoutFacesIsNotCollectedAgainUntilItChanges) {
  const std::string faceless = add("latin1_family.bdf", "faceless.ttf");
  add("question_mac.ttf");
  EXPECT_EQ(all_fonts().count(faceless), 0U);

  LogCapture unchanged;
  (void)all_fonts();
  EXPECT_EQ(texts_at(unchanged, Level::info), std::vector<std::string>{"[fonts] found 2 paths on disk"});

  const auto stamped = stored_cache(env_).fonts_cached_at.at(faceless);
  const auto stamped_seconds = stamped.secs;
  testing::wait_for_next_second();
  ASSERT_EQ(::chmod(faceless.c_str(), 0600), 0);
  LogCapture changed;
  (void)all_fonts();
  const auto infos = texts_at(changed, Level::info);
  ASSERT_GE(infos.size(), 2U);
  // Here the file's status-change time is compared with its stamp, which produces the "is after"
  // wording.
  EXPECT_EQ(infos[1], "[fonts] " + std::to_string(status_change_time(faceless)) + " is after " +
                          std::to_string(stamped_seconds) + ": " + faceless);
  // Collected again and still without faces: a change, but nothing to report.
  EXPECT_EQ(modified_fonts(), FontMap{});
  // Collecting the file again advances its stamp even though it still has no faces.
  EXPECT_GT(stored_cache(env_).fonts_cached_at.at(faceless), stamped);
}

// A file name starting with the vendor marker is still collected and returned, but it is left out
// of the modified map while the change itself is still timed.
TEST_F(Lifecycle, VendorFontIsCollectedButNeverReportedAsModified) {
  add("question_mac.ttf");
  (void)all_fonts();
  const std::string vendor = add("variable.ttf", std::string(EXCLUDED_VENDOR_MARKER) + ".Variable.ttf");
  const FontMap fonts = all_fonts();
  EXPECT_EQ(fonts.at(vendor), faces_of({vendor}).at(vendor));
  EXPECT_EQ(modified_fonts(), FontMap{});
  EXPECT_TRUE(modified_at().has_value());
}

TEST(ModifiedFonts, ExcludedFoldersAndVendorAreNeverReported) {
  const std::string marker(EXCLUDED_VENDOR_MARKER);
  const std::vector<std::pair<std::string, bool>> cases{
      {"/System/Library/Fonts/Supplemental/Arial Unicode.ttf", false},
      {"/System/Library/Fonts/SupplementalExtra/Font.ttf", false},  // a text prefix, not a folder
      {"/System/Library/AssetsV2/com_apple_MobileAsset_Font7/abc.asset/AssetData/Font.ttc", false},
      {"/Library/Fonts/" + marker + "/Font.otf", false},
      {"/Users/me/Library/Fonts/" + marker + ".Font.otf", false},
      {"/System/Library/Fonts/Helvetica.ttc", true},
      {"/System/Library/Assets/Font.ttc", true},
      {"/system/library/assetsv2/Font.ttc", true},  // case matters
      {"/Users/me/System/Library/AssetsV2/Font.ttc", true},
      {"/Library/Fonts/" + marker.substr(0, marker.size() - 1) + ".otf", true},
  };
  // Folders match as whole path parts from the root, case-sensitively; the vendor marker matches
  // as a folder or as a file-name prefix.
  for (const auto& [path, reported] : cases) EXPECT_EQ(is_reported_as_modified(path), reported) << path;
  // The length is pinned so the last case, which drops one character of the marker, stays a near
  // miss.
  EXPECT_EQ(EXCLUDED_VENDOR_MARKER.size(), 13U);
}

TEST_F(Lifecycle, ConcurrentFirstCallsBuildTheCatalogueOnce) {
  add("question_mac.ttf");
  add("variable.ttf");
  LogCapture capture;
  std::vector<std::string> results(4);
  {
    // The jthreads join when this block ends, so every result is filled before it is compared.
    std::vector<std::jthread> threads;
    for (auto& result : results) threads.emplace_back([&result] { result = get_all_fonts_json(); });
  }
  const auto infos = texts_at(capture, Level::info);
  // Only one of the four racing first calls builds the catalogue; the others wait and return the
  // same JSON.
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "[fonts] creating new font_cache."), 1);
  for (const auto& result : results) EXPECT_EQ(result, results.front());
}

// The guard from lock_catalogue is destroyed while the exception unwinds, so the next call can
// still lock, build from scratch and record no change.
TEST_F(Lifecycle, FailureWhileHoldingTheLockLeavesItUsable) {
  add("question_mac.ttf");
  EXPECT_THROW(
      {
        const auto cache = lock_catalogue();
        throw std::runtime_error("fault while holding the lock");
      },
      std::runtime_error);
  EXPECT_EQ(modified_at(), std::nullopt);
  EXPECT_EQ(all_fonts().size(), 1U);
}

}  // namespace
}  // namespace font_lib

/*
 * Checks how a Cache reaches and leaves disk: cache_path finds the file under the home folder and
 * creates its folder, save_to_disk writes the text that write_cache_json gives, and read_from_disk
 * turns that text back into a Cache or nullopt. Each test works inside a TempHome, whose
 * cache_folder() is where the file must land, and several compare the folder's listing with
 * ONLY_CACHE_FILE to show that a save leaves no second file behind. Saves must replace the file
 * whole: a reader running at the same time sees only complete versions, and a write that fails
 * partway leaves the old text. Failed saves and unreadable files are expected to log nothing,
 * while a version mismatch logs a warning and still gives nullopt.
 */
#include "cache_file/font_cache.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <thread>

#include "base/home_folder.h"
#include "cache_file/font_json_writer.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace font_lib {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;
using testing::LogRecord;
using testing::read_text;
using testing::TempHome;
using testing::write_text;
namespace fs = std::filesystem;

// Holds one time with nanoseconds and one in whole seconds, so a round trip must keep the
// sub-second part; copying fonts into modified_fonts sets that optional member too.
Cache sample_cache() {
  FontInfo face;
  face.family = "Beta";
  face.style = "Bold";
  face.postscript = "Beta-Bold";
  face.weight = 700;
  face.modified_at = 1700000000;
  Cache cache;
  cache.fonts = {{"/Library/Fonts/Beta.otf", {face}}};
  cache.fonts_cached_at = {{"/Library/Fonts/Beta.otf", CacheTime(1'700'000'000'000'000'005ns)},
                           {"/Library/Fonts/broken.ttf", CacheTime(1'700'000'001s)}};
  cache.modified_at = 1700000002;
  cache.modified_fonts = cache.fonts;
  return cache;
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

const std::vector<std::string> ONLY_CACHE_FILE{"font_cache.json"};

// Called three times: the first call makes the folder, and the later ones must give the same path
// both with the folder already present and with HOME ending in a slash.
TEST(CacheFile, PathIsUnderApplicationSupportAndFolderIsCreated) {
  TempHome home;
  const std::string expected = home.cache_folder() + "/font_cache.json";
  EXPECT_EQ(Cache::cache_path(), expected);
  EXPECT_TRUE(fs::is_directory(home.cache_folder()));
  EXPECT_EQ(Cache::cache_path(), expected);  // an existing folder is fine
  ::setenv("HOME", (home.path() + "/").c_str(), 1);
  EXPECT_EQ(Cache::cache_path(), expected);  // one slash between the parts
}

// A plain file named Library stands where a folder must be made, so no path comes back, and
// read_from_disk gives nullopt as well.
TEST(CacheFile, NoPathWhenFolderCannotBeMade) {
  TempHome home;
  write_text(home.path() + "/Library", "a file where a folder should be");
  EXPECT_EQ(Cache::cache_path(), std::nullopt);
  EXPECT_EQ(Cache::read_from_disk(), std::nullopt);
}

// With HOME set to an empty string, base::home_folder must take the home folder from the password
// entry for the real user id.
TEST(CacheFile, EmptyHomeFallsBackToUserDatabase) {
  TempHome home;
  ::setenv("HOME", "", 1);
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(base::home_folder(), std::string(entry->pw_dir));
}

TEST(CacheFile, SaveThenReadLogsAndRoundTrips) {
  TempHome home;
  LogCapture capture;
  const Cache cache = sample_cache();
  cache.save_to_disk();
  const auto read = Cache::read_from_disk();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, cache);
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{{spdlog::level::info, "[fonts] wrote font_cache to disk."},
                                    {spdlog::level::info, "[fonts] read font_cache from disk."}}));
  const std::string path = home.cache_folder() + "/font_cache.json";
  EXPECT_EQ(read_text(path), write_cache_json(cache).value());
  EXPECT_EQ(folder_entries(home.cache_folder()), ONLY_CACHE_FILE);

  // Created as 0666 under the process's mask, as a plain create would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // The mask can only be read by setting it, so it is set to 0 and put straight back; with a mask
  // of 022 the file must be 0644.
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

// A default Cache saved over the sample must read back equal to the default, with nothing kept
// from the older contents.
TEST(CacheFile, SaveReplacesAnOlderFile) {
  TempHome home;
  Cache first = sample_cache();
  first.save_to_disk();
  const Cache second;
  second.save_to_disk();
  EXPECT_EQ(Cache::read_from_disk(), second);
  EXPECT_EQ(folder_entries(home.cache_folder()), ONLY_CACHE_FILE);
}

// The reader still parses the file, so the read is logged before the warning; 9 is the version the
// reader expects.
TEST(CacheFile, OtherVersionIsLoggedAndIgnored) {
  TempHome home;
  Cache old = sample_cache();
  old.version = 8;
  old.save_to_disk();
  LogCapture capture;
  EXPECT_EQ(Cache::read_from_disk(), std::nullopt);
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{
                {spdlog::level::info, "[fonts] read font_cache from disk."},
                {spdlog::level::warn, "[fonts] cache versions don't match: 8 != 9"}}));
}

TEST(CacheFile, UnreadableFilesAreIgnoredSilently) {
  TempHome home;
  ASSERT_TRUE(Cache::cache_path().has_value());
  const std::string path = home.cache_folder() + "/font_cache.json";
  const std::string good = write_cache_json(sample_cache()).value();
  // Half the text, the text with a stray trailing character, and empty text must each give nullopt
  // with no log record; a missing file, checked after the loop, must behave the same.
  for (const std::string& text : {good.substr(0, good.size() / 2), good + "x", std::string()}) {
    write_text(path, text);
    LogCapture capture;
    EXPECT_EQ(Cache::read_from_disk(), std::nullopt) << text;
    EXPECT_TRUE(capture.records().empty());
  }
  fs::remove(path);
  LogCapture capture;
  EXPECT_EQ(Cache::read_from_disk(), std::nullopt);
  EXPECT_TRUE(capture.records().empty());
}

TEST(CacheFile, ReadersNeverSeeAHalfWrittenFile) {
  TempHome home;
  const Cache small;
  Cache large = sample_cache();
  // The 2000 extra paths make the large text many times longer than the small one, so a partly
  // written large file could not pass as either cache.
  for (int i = 0; i < 2000; ++i) large.fonts_cached_at["/Library/Fonts/f" + std::to_string(i)] = {};
  small.save_to_disk();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 100; ++i) (i % 2 == 0 ? large : small).save_to_disk();
    done = true;
  });
  int reads = 0;
  int bad_reads = 0;
  // Requiring at least one read keeps the check meaningful if the writer finishes before this loop
  // first runs.
  while (!done || reads == 0) {
    const auto read = Cache::read_from_disk();
    if (!read || (*read != small && *read != large)) ++bad_reads;
    ++reads;
  }
  writer.join();
  EXPECT_EQ(bad_reads, 0) << "of " << reads << " reads";
  EXPECT_EQ(folder_entries(home.cache_folder()), ONLY_CACHE_FILE);
}

// Puts back the file-size limit and the SIGXFSZ disposition when the test ends.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored because its default action ends the process; with it ignored, a write past
  // the limit fails with an error instead. Only the soft limit is lowered.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // Restores both saved settings, so later tests write without the lowered limit.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(CacheFile, FailedWritesKeepTheOldFileAndLeaveNoTemporaryFile) {
  TempHome home;
  const Cache old = sample_cache();
  old.save_to_disk();
  const std::string path = home.cache_folder() + "/font_cache.json";
  const std::string old_text = read_text(path);
  Cache bigger = sample_cache();
  for (int i = 0; i < 200; ++i) bigger.fonts_cached_at["/Library/Fonts/f" + std::to_string(i)] = {};

  {
    LogCapture capture;
    // Half the old file's size is less than the bigger cache needs, so its save fails partway; the
    // scope lifts the limit before the old text is read back.
    const FileSizeLimit limit(old_text.size() / 2);
    bigger.save_to_disk();
    EXPECT_TRUE(capture.records().empty());
  }
  EXPECT_EQ(read_text(path), old_text);
  EXPECT_EQ(folder_entries(home.cache_folder()), ONLY_CACHE_FILE);

  // A time before 1970 cannot be written, and the old file stays as it was.
  Cache before_epoch = sample_cache();
  before_epoch.fonts_cached_at["/x"] = CacheTime(-1s);
  before_epoch.save_to_disk();
  EXPECT_EQ(read_text(path), old_text);
  EXPECT_EQ(folder_entries(home.cache_folder()), ONLY_CACHE_FILE);
}

TEST(CacheFile, UnwritableFolderKeepsTheOldFile) {
  TempHome home;
  const Cache old = sample_cache();
  old.save_to_disk();
  const std::string path = home.cache_folder() + "/font_cache.json";
  const std::string old_text = read_text(path);
  // Leaves the owner only read and search rights, so no file can be created or renamed in the
  // folder; root passes the access check anyway, which is why the test is skipped then.
  fs::permissions(home.cache_folder(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(home.cache_folder().c_str(), W_OK) == 0) {
    GTEST_SKIP() << "folder permissions do not bind this user (root)";
  }
  LogCapture capture;
  Cache{}.save_to_disk();
  EXPECT_TRUE(capture.records().empty());
  EXPECT_EQ(read_text(path), old_text);
  EXPECT_EQ(folder_entries(home.cache_folder()), ONLY_CACHE_FILE);
}

}  // namespace
}  // namespace font_lib

// The temporary files a killed cache write leaves behind are cleared when the cache is read at
// start, and nothing else is: not the cache file, not a write in progress, not a look-alike.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "cache_file/font_cache.h"
#include "support/temp_home.h"

namespace font_lib {
namespace {

namespace fs = std::filesystem;

// foreign_file is a regular file that is given to another user, but only when the test runs as
// root.
enum class Kind { file, folder, link, foreign_file };

// Sets both the access and modification times to age seconds before now. AT_SYMLINK_NOFOLLOW dates
// the link itself rather than its target, so the link case keeps its own age.
void set_age(const fs::path& path, std::chrono::seconds age) {
  const timespec then{std::time(nullptr) - static_cast<std::time_t>(age.count()), 0};
  const timespec times[2] = {then, then};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Only a regular file of ours qualifies for removal: its name is the dotted cache name plus a dot
// and exactly six letters or digits, and it is old enough. The cases show 10 minutes is removed
// while 1 minute is kept.
TEST(TemporaryFiles, OnlyStaleOnesOfOursGoWhenTheCacheIsRead) {
  using namespace std::chrono_literals;
  const testing::TempHome home;
  const fs::path folder = home.cache_folder();
  fs::create_directories(folder);
  const struct {
    const char* name;
    Kind kind;
    std::chrono::seconds age;
    bool removed;
  } cases[] = {
      {".font_cache.json.Ab12Cd", Kind::file, 10min, true},
      {".font_cache.json.zzzzzz", Kind::file, 24h, true},
      {".font_cache.json.Xy34Zw", Kind::file, 1min, false},  // a write in progress
      {"font_cache.json", Kind::file, 24h, false},
      {".font_cache.json.Ab12C", Kind::file, 24h, false},
      {".font_cache.json.Ab12Cd7", Kind::file, 24h, false},
      {".font_cache.json.Ab-2Cd", Kind::file, 24h, false},
      {".font_cache.json.tmp", Kind::file, 24h, false},
      {".state.json.Ab12Cd", Kind::file, 24h, false},
      {".font_cache.json.Fo1der", Kind::folder, 24h, false},
      {".font_cache.json.L1nked", Kind::link, 24h, false},
      {".font_cache.json.Other1", Kind::foreign_file, 24h, false},
  };
  // Giving a file to another user needs root. Without it the foreign case stays our own file and
  // is skipped when the results are checked.
  const bool can_chown = ::geteuid() == 0;
  for (const auto& c : cases) {
    const fs::path path = folder / c.name;
    switch (c.kind) {
      case Kind::file:
      case Kind::foreign_file:
        std::ofstream(path) << "{";
        break;
      case Kind::folder:
        fs::create_directory(path);
        break;
      case Kind::link:
        // The link points at a stale file that is itself removed, so the link is left dangling.
        fs::create_symlink(folder / ".font_cache.json.Ab12Cd", path);
        break;
    }
    if (c.kind == Kind::foreign_file && can_chown) {
      ASSERT_EQ(::lchown(path.c_str(), 54321, 54321), 0);
    }
    set_age(path, c.age);
  }

  (void)Cache::read_from_disk();

  for (const auto& c : cases) {
    if (c.kind == Kind::foreign_file && !can_chown) continue;
    // symlink_status looks at the entry itself, so a dangling link still counts as present.
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder / c.name)), c.removed) << c.name;
  }
}

}  // namespace
}  // namespace font_lib

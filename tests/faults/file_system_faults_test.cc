// The catalogue when its home, its folder or its file is not what it expects: no home folder at
// all, a file where the folder should be, a cache file that is a folder, a FIFO, a device or
// unreadable, and a full file system. In each case getFonts still gives every face, nothing but
// the cache file is ever written, and a cache file that was good before stays as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/home_folder.h"
#include "catalogue/font_catalogue.h"
#include "catalogue/testing/reset_catalogue.h"
#include "catalogue_checks.h"
#include "forked_child.h"
#include "support/catalogue_env.h"
#include "support/log_capture.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using font_lib::testing::CatalogueEnv;
using font_lib::testing::LogCapture;

// A user id with no entry in the user database of the test machine (checked before use).
constexpr uid_t kUnknownUid = 54321;

std::string all_fonts_json() { return font_lib::get_all_fonts_json(); }

bool wrote_cache(const LogCapture& capture) {
  for (const auto& record : capture.records()) {
    if (record.text == "[fonts] wrote font_cache to disk.") return true;
  }
  return false;
}

// Should a device at the cache file's path ever be read again, the child runs out of address
// space within seconds instead of the machine running out of memory. (AddressSanitizer reserves
// far more address space than this for itself.)
void cap_address_space() {
#ifndef __SANITIZE_ADDRESS__
  const rlim_t four_gigabytes = rlim_t{4} << 30;
  const rlimit cap{four_gigabytes, four_gigabytes};
  ::setrlimit(RLIMIT_AS, &cap);
#endif
}

void chown_tree(const fs::path& root, uid_t uid) {
  ASSERT_EQ(::lchown(root.c_str(), uid, uid), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0) << entry.path();
  }
}

TEST(FileSystemFaults, NoHomeAndNoUserEntryKeepsTheCatalogueInMemory) {
  if (!is_privileged()) GTEST_SKIP() << "switching to a user id without an entry needs root";
  ASSERT_EQ(::getpwuid(kUnknownUid), nullptr) << "uid " << kUnknownUid << " has an entry here";
  CatalogueEnv env;
  env.use_real_agent();
  const std::vector<std::string> paths{env.add_fixture("question_mac.ttf"),
                                       env.add_fixture("variable.ttf")};
  // Everything in the scratch folder belongs to the user the child becomes, so whatever the
  // catalogue left unwritten it left by its own choice.
  chown_tree(env.root(), kUnknownUid);
  const std::set<fs::path> skip{env.root() / "fontconfig/cache"};
  const auto before = tree_of(env.root(), skip);
  const bool had_root_library = fs::exists("/Library/Application Support");

  expect_child_passes(
      [&] {
        ::unsetenv("HOME");
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setgid(kUnknownUid), 0);
        ASSERT_EQ(::setuid(kUnknownUid), 0);
        ASSERT_EQ(base::home_folder(), std::nullopt);
        ASSERT_EQ(font_lib::Cache::cache_path(), std::nullopt);

        LogCapture capture;
        const FontMap expected = faces_of(paths);
        ASSERT_EQ(expected.size(), 2U);
        EXPECT_EQ(fonts_in(all_fonts_json()), expected);
        EXPECT_EQ(fonts_in(all_fonts_json()), expected);  // an update with nothing to do
        font_lib::reset_catalogue_for_testing();          // as a new process would start
        EXPECT_EQ(fonts_in(all_fonts_json()), expected);
        for (const auto& [path, faces] : expected) {
          for (const auto& face : faces) EXPECT_FALSE(face.user_installed) << path;
        }
        EXPECT_FALSE(wrote_cache(capture));
        EXPECT_EQ(tree_of(env.root(), skip), before);
        // No home must not turn into a path relative to the working folder or the root.
        EXPECT_FALSE(fs::exists(env.root() / "x/Library"));
        EXPECT_EQ(fs::exists("/Library/Application Support"), had_root_library);
      },
      120s);
}

TEST(FileSystemFaults, SupportFolderThatIsAFileIsLeftAlone) {
  const struct {
    const char* name;
    const char* file;  // below the home folder
  } cases[] = {
      {"the app's folder is a file", "Library/Application Support/Vexlo"},
      {"Application Support is a file", "Library/Application Support"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueEnv env;
    env.use_real_agent();
    const std::string font = env.add_fixture("question_mac.ttf");
    const fs::path file = env.root() / "home" / c.file;
    font_lib::testing::write_text(file, "the user's own file");
    const auto before = tree_of(env.root() / "home");

    LogCapture capture;
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({font}));
    font_lib::reset_catalogue_for_testing();
    EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({font}));
    EXPECT_FALSE(wrote_cache(capture));
    EXPECT_EQ(tree_of(env.root() / "home"), before);
    EXPECT_EQ(font_lib::testing::read_text(file), "the user's own file");
  }
}

// What may stand at the cache file's path. A folder cannot be replaced by a file, so it stays
// with what is in it; anything else that is no readable catalogue is replaced at the next write,
// as an unreadable file is. None of them may stall the catalogue: a FIFO has no writer and a
// device never ends. Each case runs in a child with a time limit so that a stall fails the test.
TEST(FileSystemFaults, CacheFileThatIsNoFileIsSurvived) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    bool replaced;
  };
  const std::vector<Case> cases{
      {"a folder with a file in it",
       [](const fs::path& cache) {
         font_lib::testing::write_text(cache / "keep.txt", "kept");
       },
       false},
      {"a FIFO without a writer",
       [](const fs::path& cache) { ASSERT_EQ(::mkfifo(cache.c_str(), 0600), 0); },
       true},
      {"a link to an endless device",
       [](const fs::path& cache) { fs::create_symlink("/dev/zero", cache); },
       true},
      {"a dangling link", [](const fs::path& cache) { fs::create_symlink("nowhere", cache); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueEnv env;
    env.use_real_agent();
    const std::string font = env.add_fixture("variable.ttf");
    fs::create_directories(env.cache_file().parent_path());
    c.plant(env.cache_file());
    expect_child_passes(
        [&] {
          cap_address_space();
          EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({font}));
          font_lib::reset_catalogue_for_testing();
          EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({font}));
          EXPECT_EQ(folder_entries(env.cache_file().parent_path()),
                    std::set<std::string>{"font_cache.json"});
          if (c.replaced) {
            const auto stored = stored_cache(env);
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->fonts, faces_of({font}));
          } else {
            EXPECT_TRUE(fs::is_directory(env.cache_file()));
            EXPECT_EQ(font_lib::testing::read_text(env.cache_file() / "keep.txt"), "kept");
          }
        },
        60s);
  }
}

TEST(FileSystemFaults, UnreadableCacheFileIsReplaced) {
  CatalogueEnv env;
  env.use_real_agent();
  const std::string font = env.add_fixture("question_mac.ttf");
  font_lib::testing::write_text(env.cache_file(), "{}");
  fs::permissions(env.cache_file(), fs::perms::none);
  if (::access(env.cache_file().c_str(), R_OK) == 0) {
    GTEST_SKIP() << "file permissions do not bind this user (root); the folder, FIFO and device "
                    "cases stand in for it";
  }
  EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({font}));
  const auto stored = stored_cache(env);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->fonts, faces_of({font}));
}

// A small file system of its own for the cache folder, in a mount namespace of the child's own.
// Once it is full the next write fails part way: the old file must survive byte for byte, no
// temporary file may be left, and getFonts still gives every face. Freed again, the next process
// writes the complete catalogue.
TEST(FileSystemFaults, FullFileSystemKeepsTheOldCacheFile) {
  if (!is_privileged()) GTEST_SKIP() << "mounting a small file system needs root";
  CatalogueEnv env;
  env.use_real_agent();
  const std::string first = env.add_fixture("question_mac.ttf");
  const fs::path folder = env.cache_file().parent_path();
  fs::create_directories(folder);

  expect_child_passes(
      [&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
          GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        EXPECT_EQ(fonts_in(all_fonts_json()), faces_of({first}));
        const std::string old_text = font_lib::testing::read_text(env.cache_file());
        ASSERT_FALSE(old_text.empty());

        {
          const int filler = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
          ASSERT_GE(filler, 0);
          const std::string block(4096, 'x');
          while (::write(filler, block.data(), block.size()) > 0) {
          }
          EXPECT_EQ(errno, ENOSPC);
          ::close(filler);
        }
        const std::string second = env.add_fixture("variable.ttf");
        const FontMap both = faces_of({first, second});
        const std::set<std::string> entries{"filler", "font_cache.json"};

        LogCapture capture;
        EXPECT_EQ(fonts_in(all_fonts_json()), both);  // the update fails to write
        font_lib::reset_catalogue_for_testing();
        EXPECT_EQ(fonts_in(all_fonts_json()), both);  // a new process: the old file, then the update
        EXPECT_FALSE(wrote_cache(capture));
        EXPECT_EQ(font_lib::testing::read_text(env.cache_file()), old_text);
        EXPECT_EQ(folder_entries(folder), entries);

        fs::remove(folder / "filler");
        font_lib::reset_catalogue_for_testing();
        EXPECT_EQ(fonts_in(all_fonts_json()), both);
        const auto stored = stored_cache(env);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->fonts, both);
        EXPECT_EQ(folder_entries(folder), std::set<std::string>{"font_cache.json"});
      },
      120s);
}

}  // namespace
}  // namespace faults

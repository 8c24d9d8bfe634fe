/*
 * Removes leftover temporaries beside a path by listing its folder and deleting each entry that
 * has the temporary name pattern, is a regular file owned by the effective user, and is old
 * enough.
 */
#include "cache_file/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string_view>

#include "base/file_stamp.h"

namespace font_lib {

namespace {

// The names base::replace_file gives its temporaries: six of these after the prefix.
constexpr std::string_view kTemporaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporarySuffixLength = 6;

// Closes the directory stream on every return; copying is deleted so closedir runs exactly once.
struct Folder {
  DIR* dir;
  explicit Folder(DIR* opened) noexcept : dir(opened) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (dir != nullptr) ::closedir(dir);
  }
};

}  // namespace

std::size_t remove_stale_temporaries(const std::string& path, std::chrono::seconds min_age) {
  const std::size_t slash = path.rfind('/');
  // "fonts/cache.json" gives folder "fonts/" and prefix ".cache.json."; a path with no slash lists
  // "." with prefix "." + path + ".".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  const Folder listing(::opendir(folder.c_str()));
  if (listing.dir == nullptr) return 0;
  // Status and unlink go through this descriptor, so they act on the same folder that is being
  // listed.
  const int folder_fd = ::dirfd(listing.dir);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ours = [&](std::string_view name) {
    // Exactly six characters must follow the prefix, and every one must be in the alphabet.
    if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix))
      return false;
    name.remove_prefix(prefix.size());
    return name.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
  };
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing.dir)) {
    if (!ours(entry->d_name)) continue;
    struct stat status {};
    // Not followed: a link by that name is nobody's temporary file.
    if (::fstatat(folder_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) continue;
    const std::time_t modified = base::modification_time(status).tv_sec;
    // Age is counted in whole seconds of the real-time clock; a file stamped in the future has a
    // negative age and is kept.
    if (now.tv_sec - modified < min_age.count()) continue;
    if (::unlinkat(folder_fd, entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

}  // namespace font_lib

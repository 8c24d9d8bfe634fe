#include "base/file_stamp.h"

#include <chrono>
#include <ctime>

namespace base {

// The two systems name the nanosecond times differently; this is the one place that knows.
#ifdef __APPLE__
timespec modification_time(const struct stat& status) { return status.st_mtimespec; }
timespec status_change_time(const struct stat& status) { return status.st_ctimespec; }
#else
timespec modification_time(const struct stat& status) { return status.st_mtim; }
timespec status_change_time(const struct stat& status) { return status.st_ctim; }
#endif

FileStamp file_stamp(const struct stat& status) {
  const timespec modified = modification_time(status);
  const timespec changed = status_change_time(status);
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size), modified.tv_sec, modified.tv_nsec,
          changed.tv_sec, changed.tv_nsec};
}

bool is_settled(const FileStamp& stamp) {
  // Two seconds cover the coarsest tick in use (whole seconds) with a margin for clock steps.
  constexpr std::int64_t kMarginS = 2;
  const std::int64_t now_s = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  return stamp.modified_s + kMarginS < now_s && stamp.changed_s + kMarginS < now_s;
}

std::optional<FileStamp> file_stamp(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return file_stamp(status);
}

}  // namespace base

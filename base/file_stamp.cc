#include "base/file_stamp.h"

#include <chrono>
#include <ctime>

namespace base {

FileStamp file_stamp(const struct stat& status) {
  // The two systems name the nanosecond times differently.
#ifdef __APPLE__
  const timespec modified = status.st_mtimespec;
  const timespec changed = status.st_ctimespec;
#else
  const timespec modified = status.st_mtim;
  const timespec changed = status.st_ctim;
#endif
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size), modified.tv_sec, modified.tv_nsec,
          changed.tv_sec, changed.tv_nsec};
}

bool is_settled(const FileStamp& stamp) {
  // Two seconds cover the coarsest tick in use (whole seconds) with a margin for clock steps.
  constexpr std::int64_t MARGIN_S = 2;
  const std::int64_t now_s = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  return stamp.modified_s + MARGIN_S < now_s && stamp.changed_s + MARGIN_S < now_s;
}

std::optional<FileStamp> file_stamp(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return file_stamp(status);
}

}  // namespace base

// What stat tells of a file's identity and version: equal stamps mean the same file, unchanged as
// far as the system can tell. Used to keep results that hold until a file changes.
#pragma once

#include <sys/stat.h>

#include <ctime>

#include <cstdint>
#include <optional>
#include <string>

namespace base {

struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

[[nodiscard]] FileStamp file_stamp(const struct stat& status);

// The last modification and the last status change of `status`, to the nanosecond. The two
// systems name these members differently (st_mtimespec and st_mtim); nothing else need know.
[[nodiscard]] timespec modification_time(const struct stat& status);
[[nodiscard]] timespec status_change_time(const struct stat& status);

// Whether the file's times lie far enough in the past that a later change must show in its stamp.
// File systems keep times in coarse ticks (a few milliseconds, whole seconds on some), so a file
// rewritten within the tick of its last change, at the same size, keeps an equal stamp; a result
// tied to a stamp that is not settled may outlive the file it was made from.
[[nodiscard]] bool is_settled(const FileStamp& stamp);

// The stamp of the file at `path` (links followed); nothing when it cannot be had.
[[nodiscard]] std::optional<FileStamp> file_stamp(const std::string& path);

}  // namespace base

// What stat tells of a file's identity and version: equal stamps mean the same file, unchanged as
// far as the system can tell. Used to keep results that hold until a file changes.
#pragma once

#include <sys/stat.h>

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

// The stamp of the file at `path` (links followed); nothing when it cannot be had.
[[nodiscard]] std::optional<FileStamp> file_stamp(const std::string& path);

}  // namespace base

// Whole-file reads and replacements, for the files the system keeps (the font cache) and the ones
// it only reads (the desktop state, font files).
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/large_pages.h"

namespace base {

inline constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// The contents of the regular file at `path` (links followed); nothing when it cannot be read, is
// anything else (a folder, a FIFO, a device), or holds more than `max_bytes`.
[[nodiscard]] std::optional<std::string> read_regular_file(const std::string& path,
                                                           std::size_t max_bytes = kNoSizeLimit);

// A file's contents read straight into a buffer of their own, with room to spare after them.
struct FileBytes {
  LargeBuffer data;
  std::size_t size = 0;
  std::size_t capacity = 0;  // of `data`; what lies past `size` is uninitialised
};

// The same contents as read_regular_file, in a buffer with at least `spare` bytes of room after
// them, for a parser that reads past a text's end: nothing is copied or cleared on the way.
[[nodiscard]] std::optional<FileBytes> read_regular_file_bytes(const std::string& path,
                                                               std::size_t max_bytes,
                                                               std::size_t spare);

// `path` with every link and "." or ".." resolved; nothing when some component does not exist.
[[nodiscard]] std::optional<std::string> canonical_path(const std::string& path);

// Whether `path` lies inside `folder`, comparing whole components: "/x/a" holds "/x/a/f" but not
// "/x/ab/f". Both are taken as they are; canonicalise them first where links matter.
[[nodiscard]] bool lies_within(std::string_view path, std::string_view folder);

// Writes all of `bytes` to `fd`, resuming after interruptions and short writes.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// Writes `contents` to a fresh file beside `path` (named "." + its name + "." + six random
// characters) and renames it over `path`, so a reader or a second writer sees the old file or the
// new one, never a truncated or mixed one. On failure the fresh file is removed and `path` is
// untouched. Permission bits are 0666 before the umask.
[[nodiscard]] bool replace_file(const std::string& path, std::string_view contents);

}  // namespace base

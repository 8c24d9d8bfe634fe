// Whole-file reads and replacements for the cache file.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace font_lib {

// The contents of the regular file at `path` (links followed); nothing when it cannot be read or
// is anything else, such as a folder, a FIFO or a device.
[[nodiscard]] std::optional<std::string> read_whole_file(const std::string& path);

// Writes `contents` to a fresh file beside `path` and renames it over `path`, so a reader or a
// second writer sees the old file or the new one, never a truncated or mixed one. On failure the
// fresh file is removed and `path` is untouched. Permission bits are 0666 before the umask.
[[nodiscard]] bool replace_file(const std::string& path, std::string_view contents);

// Removes what replace_file leaves beside `path` when its process dies before the rename: the
// regular files of this user named "." + the base name of `path` + "." + six letters or digits,
// last modified at least `min_age` ago (a younger one may be another process's write in
// progress). `path` itself never matches. Gives how many files were removed.
std::size_t remove_stale_temporaries(const std::string& path, std::chrono::seconds min_age);

}  // namespace font_lib

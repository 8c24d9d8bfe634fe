// Turning the parser's face records into catalogue records, in this process.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "font_info.h"
#include "parsing/font.h"

namespace font_lib {

// The catalogue record of a parsed face, given its file's change time and user-installed fact.
[[nodiscard]] FontInfo to_font_info(Font font, std::int64_t modified_at, bool user_installed);
[[nodiscard]] FontInfo font_to_font_info(const Font& font);

// The faces of one file in the parser's order; empty when nothing in it could be read.
[[nodiscard]] std::vector<FontInfo> get_font_infos_for_font(const std::string& path);

// A file's inode change time at the precision the file system gives; `ok` false when its status
// cannot be read.
struct FileTime {
  std::int64_t secs = 0;
  std::uint32_t nanos = 0;
  bool ok = false;

  friend bool operator==(const FileTime&, const FileTime&) = default;
};
[[nodiscard]] FileTime file_status_time(const std::string& path);
[[nodiscard]] FileTime file_time(const struct stat& status);

// Inode change time in whole seconds (links followed), 0 when the status cannot be read. The
// catalogue compares it with the file's current value and treats any difference as a change.
[[nodiscard]] std::int64_t status_change_time(const std::string& path);

// The file lies inside the user's home folder once both are canonical, or else has the home
// folder's owner.
[[nodiscard]] bool is_user_installed(const std::string& path);

}  // namespace font_lib

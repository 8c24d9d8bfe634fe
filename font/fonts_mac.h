// File-ownership helper of the catalogue. On macOS, fonts a user installed through the system's
// font manager land in ~/Library/Fonts and belong to that user; system fonts belong to root.
// The check only uses POSIX file status, so it behaves the same on other systems.
#pragma once

#include <string>

namespace font_lib::fonts_mac {

// True when the file at `path` (symbolic links followed) has the same owner as the user's home
// folder. False when there is no home folder or either status cannot be read.
[[nodiscard]] bool is_file_owned_by_user(const std::string& path);

}  // namespace font_lib::fonts_mac

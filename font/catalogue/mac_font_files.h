// File helpers of the catalogue for macOS conventions (the namespace fonts_mac). The checks only
// use POSIX file status, so they are compiled and behave the same on every system, where the
// resource-fork paths below simply never exist; hence no _mac suffix on the file.
//
// On macOS, fonts a user installed through the system's font manager land in ~/Library/Fonts and
// belong to that user; system fonts belong to root. Old-style PostScript fonts may keep their data
// outside the file the system lists: in the resource fork of that file ("<file>/..namedfork/rsrc")
// or in a separate outline file in the same folder, named by abbreviating the PostScript name
// (HelveBolObl for Helvetica-BoldOblique), whose data is again in its resource fork.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace font_lib::fonts_mac {

// True when the file at `path` (symbolic links followed) has the same owner as the user's home
// folder. False when there is no home folder or either status cannot be read.
[[nodiscard]] bool is_file_owned_by_user(const std::string& path);

// The outline file's name for a PostScript name: the first word keeps at most five letters or
// digits, every later word (begun by a capital A to Z) at most three; punctuation is dropped.
[[nodiscard]] std::string abbreviate_postscript_name(std::string_view name);

// The paths tried for font data of `path`, in order: the file itself, the resource fork of the
// abbreviated outline file when `postscript` is given and not empty, the file's own resource fork.
[[nodiscard]] std::vector<std::string> font_file_candidates(const std::string& path,
                                                           const std::optional<std::string>& postscript);

// The first candidate that exists (symbolic links followed) and is not empty, or nothing.
[[nodiscard]] std::optional<std::string> get_corrected_font_file_path(
    const std::string& path, const std::optional<std::string>& postscript);

}  // namespace font_lib::fonts_mac

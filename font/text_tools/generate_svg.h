// The catalogue's third operation on font files, beside get_font_paths and get_font.
#pragma once

#include <string>

namespace font_lib {

// The SVG preview of one face of the file at `path` (UTF-8), showing its family name at
// `font_size` points, or the empty string when none could be made (the reason is on standard
// error). The face is the one whose PostScript name, or else family and style, match.
[[nodiscard]] std::string generate_svg(const std::string& path, float font_size, const std::string& postscript,
                                       const std::string& family, const std::string& style);

}  // namespace font_lib

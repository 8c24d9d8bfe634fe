// How much one font file may put into the catalogue. A crafted file of a hundred kilobytes can
// name a thousand instances with names tens of thousands of characters long; a few such files
// would make the cache file too large for a JavaScript string, and every later call would fail.
// The limits stand far above any real font: the largest real families have a few hundred named
// instances, with names of a few dozen bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "font_info.h"

namespace font_lib {

inline constexpr std::size_t MAX_FACES_PER_FILE = 2000;
// Each of a face's texts: family, style, PostScript name, and each axis tag and name.
inline constexpr std::size_t MAX_NAME_BYTES = 2048;
// The faces of one file as the catalogue writes them.
inline constexpr std::size_t MAX_JSON_BYTES_PER_FILE = std::size_t{4} << 20;

enum class FontLimit : std::uint8_t { none, faces, name_bytes, json_bytes };

// The first limit the faces of the file at `path` go over, in the order of the enum.
[[nodiscard]] FontLimit exceeded_font_limit(std::string_view path, const std::vector<FontInfo>& faces);

// Removes every file whose faces go over a limit, with a warning naming the file, so that it
// counts as a file in which no face could be read.
void drop_fonts_over_limits(FontMap& fonts);

}  // namespace font_lib

// How much one font file may put into the catalogue. A crafted file of a hundred kilobytes can
// name a thousand instances with names tens of thousands of characters long; a few such files
// would make the cache file too large for a JavaScript string, and every later call would fail.
// The limits stand far above any real font: the largest real families have a few hundred named
// instances, with names of a few dozen bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font_info.h"
#include "parsing/bindings.h"

namespace font_lib {

// The parser stops reading a file at one record past this.
inline constexpr std::size_t kMaxFacesPerFile = bindings::kMaxRecordsPerFile;
// Each of a face's texts: family, style, PostScript name, and each axis tag and name.
inline constexpr std::size_t kMaxNameBytes = 2048;
// The faces of one file as the catalogue writes them.
inline constexpr std::size_t kMaxJsonBytesPerFile = std::size_t{4} << 20;

// The whole catalogue, as getFonts writes it: far above the largest real libraries (a designer's
// hundred thousand faces come to some 30 MB), far below what a JavaScript string can hold
// (about 512 MB), which a few hundred crafted files just under the per-file limits would pass.
inline constexpr std::size_t kMaxCatalogueJsonBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxCatalogueFaces = 300'000;

enum class FontLimit : std::uint8_t { none, faces, name_bytes, json_bytes };

// The first limit the faces of the file at `path` go over, in the order of the enum.
[[nodiscard]] FontLimit exceeded_font_limit(std::string_view path, const std::vector<FontInfo>& faces);

// "more than 2000 faces" and the like, for messages.
[[nodiscard]] std::string font_limit_text(FontLimit limit);

// Empties the list of every file whose faces go over a limit, with a warning naming the file, so
// that it counts as a file in which no face could be read.
void drop_fonts_over_limits(FontMap& fonts);

// The bytes of `fonts` as getFonts writes it, give or take a few per file.
[[nodiscard]] std::size_t catalogue_json_bytes(const FontMap& fonts);

// Removes files from `fonts`, largest first, until it keeps within the catalogue's bounds, with a
// warning naming each; gives the removed paths. Costs little while the catalogue is well within.
std::vector<std::string> drop_fonts_over_catalogue_bounds(FontMap& fonts);

}  // namespace font_lib

// Pretty-printed JSON for the catalogue's records: two-space indent, keys in field order, no
// final new line. The same text serves the cache file, the JavaScript results and the agent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache_file/font_cache.h"
#include "font_info.h"

namespace font_lib {

[[nodiscard]] std::string write_font_map_json(const FontMap& fonts);

// How the writer spells a float: its shortest digits, or null when it is not finite.
[[nodiscard]] std::string json_float_text(float value);

// What one entry adds to the text of a FontMap, separator included, without writing the map.
[[nodiscard]] std::size_t font_map_entry_json_bytes(std::string_view path,
                                                    const std::vector<FontInfo>& faces);

// Nothing when a time in `fonts_cached_at` lies before 1970; nothing else makes it fail.
[[nodiscard]] std::optional<std::string> write_cache_json(const Cache& cache);

// An array of strings, one per line.
[[nodiscard]] std::string write_text_list_json(const std::vector<std::string>& texts);

}  // namespace font_lib

// Reading the catalogue's JSON texts. Any formatting is accepted; a document is read whole or
// not at all, and nothing says why it was refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache_file/font_cache.h"
#include "font_info.h"

namespace font_lib {

// `fonts_json`, when given, receives the JSON text of the font map read, as write_font_map_json
// gives it up to the order of the paths, when the file holds the map as the writer writes it;
// otherwise it is left empty, and the text must be written from the map.
[[nodiscard]] std::optional<Cache> read_cache_json(std::string_view text,
                                                   std::string* fonts_json = nullptr);

[[nodiscard]] std::optional<FontMap> read_font_map_json(std::string_view text);

// An array of strings, such as the paths the agent is asked about.
[[nodiscard]] std::optional<std::vector<std::string>> read_text_list_json(std::string_view text);

}  // namespace font_lib

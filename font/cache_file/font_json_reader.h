// Reading the catalogue's JSON texts. Any formatting is accepted; a document is read whole or
// not at all, and nothing says why it was refused.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cache_file/font_cache.h"
#include "font_info.h"

namespace font_lib {

// The bytes the parser reads past a document's end (simdjson's padding).
inline constexpr std::size_t kJsonReadPadding = 64;

// `fonts_json`, when given, receives the JSON text of the font map read, as write_font_map_json
// gives it up to the order of the paths, when the file holds the map as the writer writes it;
// otherwise it is left empty, and the text must be written from the map.
[[nodiscard]] std::optional<Cache> read_cache_json(std::string_view text,
                                                   std::string* fonts_json = nullptr);

// The same without a copy of the text: the first `size` bytes of `buffer`, which holds at least
// kJsonReadPadding more. The buffer serves as the parser's input and then as room to lay the map's
// text out; its contents are left unspecified.
[[nodiscard]] std::optional<Cache> read_cache_json_in_place(std::span<char> buffer,
                                                            std::size_t size,
                                                            std::string* fonts_json = nullptr);

[[nodiscard]] std::optional<FontMap> read_font_map_json(std::string_view text);

// An array of strings, such as the paths the agent is asked about.
[[nodiscard]] std::optional<std::vector<std::string>> read_text_list_json(std::string_view text);

}  // namespace font_lib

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

[[nodiscard]] std::optional<Cache> read_cache_json(std::string_view text);

[[nodiscard]] std::optional<FontMap> read_font_map_json(std::string_view text);

// An array of strings, such as the paths the agent is asked about.
[[nodiscard]] std::optional<std::vector<std::string>> read_text_list_json(std::string_view text);

}  // namespace font_lib

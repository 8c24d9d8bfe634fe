// The JSON reader once per simdjson kernel it is compiled for (json_kernel_begin.h); callers use
// font_json_reader.h, which picks one at run time.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "cache_file/font_cache.h"
#include "font_info.h"

// A reader for the AVX2 kernel where simdjson's built-in kernel is another one (x86-64 built
// without -mavx2); elsewhere the built-in kernel is already the best.
#if SIMDJSON_IMPLEMENTATION_HASWELL && !SIMDJSON_CAN_ALWAYS_RUN_HASWELL
#define VEXLO_JSON_READER_HASWELL 1
#else
#define VEXLO_JSON_READER_HASWELL 0
#endif

namespace font_lib {

#define VEXLO_JSON_READER_ENTRIES                                                 \
  [[nodiscard]] std::optional<Cache> read_cache_json_in_place(                    \
      std::span<char> buffer, std::size_t size, std::string* fonts_json);         \
  [[nodiscard]] std::optional<FontMap> read_font_map_json(std::string_view text); \
  [[nodiscard]] std::optional<std::vector<std::string>> read_text_list_json(std::string_view text);

namespace json_builtin {
VEXLO_JSON_READER_ENTRIES
}  // namespace json_builtin

#if VEXLO_JSON_READER_HASWELL
namespace json_haswell {
VEXLO_JSON_READER_ENTRIES
}  // namespace json_haswell
#endif

#undef VEXLO_JSON_READER_ENTRIES

}  // namespace font_lib

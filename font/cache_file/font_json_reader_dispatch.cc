// The reader's entry points: each goes to the reader compiled for the best simdjson kernel this
// processor runs (font_json_reader_kernels.h).
#include <simdjson.h>

#include <string_view>

#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_reader_kernels.h"

namespace font_lib {

static_assert(kJsonReadPadding == simdjson::SIMDJSON_PADDING);

namespace {

#if VEXLO_JSON_READER_HASWELL
// simdjson's own choice for its structural pass, made once from the processor's features (or from
// SIMDJSON_FORCE_IMPLEMENTATION, which tests use to run the other kernel): its AVX2 kernel, or its
// AVX-512 one, which runs where AVX2 does.
bool use_haswell() {
  static const bool chosen = [] {
    const std::string_view active = simdjson::get_active_implementation()->name();
    return active == "haswell" || active == "icelake";
  }();
  return chosen;
}
#endif

}  // namespace

std::optional<Cache> read_cache_json_in_place(std::span<char> buffer, std::size_t size,
                                              std::string* fonts_json) {
#if VEXLO_JSON_READER_HASWELL
  if (use_haswell()) return json_haswell::read_cache_json_in_place(buffer, size, fonts_json);
#endif
  return json_builtin::read_cache_json_in_place(buffer, size, fonts_json);
}

std::optional<Cache> read_cache_json(std::string_view text, std::string* fonts_json) {
  std::string copy(text);
  copy.resize(text.size() + kJsonReadPadding);
  return read_cache_json_in_place(copy, text.size(), fonts_json);
}

std::optional<FontMap> read_font_map_json(std::string_view text) {
#if VEXLO_JSON_READER_HASWELL
  if (use_haswell()) return json_haswell::read_font_map_json(text);
#endif
  return json_builtin::read_font_map_json(text);
}

std::optional<std::vector<std::string>> read_text_list_json(std::string_view text) {
#if VEXLO_JSON_READER_HASWELL
  if (use_haswell()) return json_haswell::read_text_list_json(text);
#endif
  return json_builtin::read_text_list_json(text);
}

}  // namespace font_lib

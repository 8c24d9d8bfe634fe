// The cache file's reader, whole catalogue and map of faces. What it reads must survive the
// writer and the reader again unchanged, or an update would silently lose the catalogue.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "fuzz_check.h"

namespace {

// A number too large for a float reads as infinity, which JSON cannot express: the writer puts
// null there, and the reader refuses null. Only a file written by hand holds such a number.
bool finite(const font_lib::FontMap& fonts) {
  for (const auto& [path, faces] : fonts) {
    for (const font_lib::FontInfo& face : faces) {
      if (!face.variation_axes) continue;
      for (const font_lib::FontVariationAxisInfo& axis : *face.variation_axes) {
        if (!std::isfinite(axis.value) || !std::isfinite(axis.min) || !std::isfinite(axis.max) ||
            !std::isfinite(axis.default_value)) {
          return false;
        }
      }
    }
  }
  return true;
}

void cache_round_trip(std::string_view text) {
  std::string fonts_json;
  const std::optional<font_lib::Cache> cache = font_lib::read_cache_json(text, &fonts_json);
  if (!cache) return;
  if (!finite(cache->fonts) || (cache->modified_fonts && !finite(*cache->modified_fonts))) return;
  // The map's text taken from the file stands for the map read: callers get it instead.
  if (!fonts_json.empty()) {
    fuzz::check(font_lib::read_font_map_json(fonts_json) == cache->fonts,
                "the map's text taken from the file reads as the map read");
  }
  const std::optional<std::string> written = font_lib::write_cache_json(*cache);
  fuzz::check(written.has_value(), "a catalogue read from a file can be written");
  const std::optional<font_lib::Cache> again = font_lib::read_cache_json(*written);
  fuzz::check(again.has_value(), "the reader takes the writer's catalogue");
  fuzz::check(*again == *cache, "a catalogue survives writing and reading");
}

void font_map_round_trip(std::string_view text) {
  const std::optional<font_lib::FontMap> fonts = font_lib::read_font_map_json(text);
  if (!fonts || !finite(*fonts)) return;
  const std::optional<font_lib::FontMap> again = font_lib::read_font_map_json(font_lib::write_font_map_json(*fonts));
  fuzz::check(again.has_value(), "the reader takes the writer's map of faces");
  fuzz::check(*again == *fonts, "a map of faces survives writing and reading");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cache_round_trip(text);
  font_map_round_trip(text);
  return 0;
}

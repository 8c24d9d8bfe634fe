#include "font_catalogue.h"

#include "catalogue_lock.h"
#include "font_json_writer.h"

namespace font_lib {

FontResult<FontMap> get_all_fonts() {
  const auto cache = lock_catalogue();
  cache->update_cache_if_needed();
  return cache->fonts;
}

// Written straight from the catalogue under the lock, which gives the same text as writing a
// copy without paying for the copy. Writing a FontMap cannot fail.
FontResult<std::string> get_all_fonts_json() {
  const auto cache = lock_catalogue();
  cache->update_cache_if_needed();
  return write_font_map_json(cache->fonts);
}

FontResult<std::optional<FontMap>> get_cache_modified_fonts() {
  const auto cache = lock_catalogue();
  return cache->modified_fonts;
}

FontResult<std::optional<std::string>> get_cache_modified_fonts_json() {
  const auto cache = lock_catalogue();
  if (!cache->modified_fonts) return std::optional<std::string>();
  return std::optional<std::string>(write_font_map_json(*cache->modified_fonts));
}

FontResult<std::optional<std::int64_t>> get_cache_modified_at() {
  const auto cache = lock_catalogue();
  return cache->modified_at;
}

}  // namespace font_lib

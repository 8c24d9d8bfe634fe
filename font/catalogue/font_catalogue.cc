#include "catalogue/font_catalogue.h"

#include "cache_file/font_json_writer.h"
#include "catalogue/catalogue_lock.h"

namespace font_lib {

FontMap get_all_fonts() {
  const auto cache = lock_catalogue();
  if (!cache.just_built()) cache->update_cache_if_needed();
  return cache->fonts;
}

std::string get_all_fonts_json() {
  return std::string(*get_all_fonts_json_shared());
}

// Written from the catalogue under the lock only when it changed since the last text; writing a
// FontMap cannot fail.
std::shared_ptr<const std::string> get_all_fonts_json_shared() {
  const auto cache = lock_catalogue();
  if (!cache.just_built()) cache->update_cache_if_needed();
  return cache->fonts_json();
}

std::optional<FontMap> get_cache_modified_fonts() {
  const auto cache = lock_catalogue();
  return cache->modified_fonts;
}

std::optional<std::string> get_cache_modified_fonts_json() {
  const auto cache = lock_catalogue();
  if (!cache->modified_fonts) return std::optional<std::string>();
  return std::optional<std::string>(write_font_map_json(*cache->modified_fonts));
}

std::optional<std::int64_t> get_cache_modified_at() {
  const auto cache = lock_catalogue();
  return cache->modified_at;
}

}  // namespace font_lib

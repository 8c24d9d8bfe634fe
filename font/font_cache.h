// The persistent catalogue and its file, font_cache.json in the application's support folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "font_info.h"

namespace font_lib {

// The only `version` the reader accepts and the one every write carries.
inline constexpr std::int32_t CACHE_VERSION = 9;

// Paths sent to the font agent in one batch; a list at least this long is first sent whole.
inline constexpr std::size_t FONT_BATCH_SIZE = 100;

// A point on the system clock with nanosecond resolution whatever the platform's clock period
// (libc++ counts microseconds). Its range, roughly the years 1678 to 2262, bounds what a file may
// name: a time outside it makes the file unreadable.
using CacheTime = std::chrono::sys_time<std::chrono::nanoseconds>;
using CachedAtMap = std::unordered_map<std::string, CacheTime>;

[[nodiscard]] inline CacheTime cache_time_now() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

struct Cache {
  FontMap fonts;
  // Every path whose metadata was collected, successfully or not, and when.
  CachedAtMap fonts_cached_at;
  std::int32_t version = CACHE_VERSION;
  // Seconds since 1970 of the last change of the catalogue, and what it added or altered.
  std::optional<std::int64_t> modified_at;
  std::optional<FontMap> modified_fonts;

  friend bool operator==(const Cache&, const Cache&) = default;

  // Full path of the cache file; creates its folder on every call. Nothing when there is no
  // home folder, the folder cannot be made, or the path is not UTF-8.
  [[nodiscard]] static std::optional<std::string> cache_path();

  // Replaces the cache file as a whole or not at all. Failures are silent.
  void save_to_disk() const;

  // The stored catalogue, or nothing when the file is missing, unreadable or of another version.
  [[nodiscard]] static std::optional<Cache> read_from_disk();

  // On the process-wide catalogue the operations below run with its lock held (catalogue_lock.h).

  // Lists the font files again, drops vanished ones, collects new and changed ones, and when
  // anything changed writes the file and records the change in `modified_at`/`modified_fonts`.
  void update_cache_if_needed();

  // Whether the metadata of `path` must be collected (again); logs why when it must.
  [[nodiscard]] bool should_update_cached_font(const std::string& path) const;

  // Collects the faces of `paths` through the font agent (whole list, batches, then one path at
  // a time where a batch gave nothing), merges them into `fonts` and stamps every path in
  // `fonts_cached_at`, whether or not a face was found.
  void cache_fonts(std::vector<std::string> paths);

  // One exchange with the font agent, or the in-process parser when the agent cannot be located.
  // Every failure of the agent is an empty map.
  [[nodiscard]] static FontMap get_font_infos_for_paths(const std::vector<std::string>& paths);
};

}  // namespace font_lib

// The persistent catalogue and its file, font_cache.json in the application's support folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "font_info.h"

namespace font_lib {

// The only `version` the reader accepts and the one every write carries.
inline constexpr std::int32_t CACHE_VERSION = 9;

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
};

}  // namespace font_lib

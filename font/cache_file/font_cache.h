// The persistent catalogue and its file, font_cache.json in the application's support folder.
#pragma once

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/font_collect.h"
#include "catalogue/font_listing.h"
#include "font_info.h"

namespace font_lib {

// The only `version` the reader accepts and the one every write carries.
inline constexpr std::int32_t CACHE_VERSION = 9;

// Paths sent to the font agent in one batch; a list at least this long is first sent whole.
inline constexpr std::size_t FONT_BATCH_SIZE = 100;

// A point in time as the cache file holds it: whole seconds since 1970 and nanoseconds within
// that second. Held apart rather than as one 64-bit count of nanoseconds, which would end in 2262
// and make a later stamp refuse the whole file. Seconds are signed so that a clock set before
// 1970 stays representable (the writer refuses such a stamp).
struct CacheTime {
  std::int64_t secs = 0;
  std::uint32_t nanos = 0;  // below 1,000,000,000

  constexpr CacheTime() = default;
  constexpr CacheTime(std::int64_t seconds, std::uint32_t nanoseconds)
      : secs(seconds), nanos(nanoseconds) {}
  // From a duration since 1970; nanoseconds are counted forward from the whole second below.
  template <class Rep, class Period>
  constexpr explicit CacheTime(std::chrono::duration<Rep, Period> since_epoch) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch);
    const auto whole = std::chrono::floor<std::chrono::seconds>(ns);
    secs = static_cast<std::int64_t>(whole.count());
    nanos = static_cast<std::uint32_t>((ns - whole).count());
  }

  friend constexpr auto operator<=>(const CacheTime&, const CacheTime&) = default;
};
using CachedAtMap = std::unordered_map<std::string, CacheTime>;

[[nodiscard]] inline CacheTime cache_time_now() {
  return CacheTime(std::chrono::system_clock::now().time_since_epoch());
}

// What the catalogue keeps in memory only, so that an update which finds nothing changed costs
// little more than one status query per file. Never written to the cache file, never compared.
struct CatalogueMemo {
  FontListing listing;
  // Moves whenever `fonts` may have changed.
  std::uint64_t fonts_generation = 1;
  // The generation at which every key of `fonts` was last found in the listing, which then was
  // not listed again since.
  std::uint64_t keys_checked_at = 0;
  // The last JSON text of `fonts`, and the generation it was written at.
  std::shared_ptr<const std::string> fonts_json;
  std::uint64_t fonts_json_at = 0;
  // Paths whose agent run hit its time limit in this process, with the file's time then: not
  // asked for again here until the file changes. Another process asks again.
  std::unordered_map<std::string, FileTime> timed_out;
};

struct Cache {
  FontMap fonts;
  // Every path whose metadata was collected, successfully or not, and when.
  CachedAtMap fonts_cached_at;
  std::int32_t version = CACHE_VERSION;
  // Seconds since 1970 of the last change of the catalogue, and what it added or altered.
  std::optional<std::int64_t> modified_at;
  std::optional<FontMap> modified_fonts;

  CatalogueMemo memo;

  // The five stored fields; the memo is not part of the catalogue's value.
  friend bool operator==(const Cache& a, const Cache& b) {
    return a.fonts == b.fonts && a.fonts_cached_at == b.fonts_cached_at &&
           a.version == b.version && a.modified_at == b.modified_at &&
           a.modified_fonts == b.modified_fonts;
  }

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
  // The same, given the file's status time, so that the status queries of many paths can be
  // made together (and on both cores).
  [[nodiscard]] bool should_update_cached_font(const std::string& path, const FileTime& file) const;

  // The JSON text of `fonts`, written again only when `fonts` changed since the last one.
  [[nodiscard]] std::shared_ptr<const std::string> fonts_json();

  // Collects the faces of `paths` through the font agent (whole list, batches, then one path at
  // a time where a batch gave nothing), merges them into `fonts` and stamps every path in
  // `fonts_cached_at` with the time before the first agent run, whether or not a face was found;
  // only a path whose own run hit the time limit is left unstamped (and remembered in `memo`).
  void cache_fonts(std::vector<std::string> paths);

  // One exchange with the font agent, or the in-process parser when the agent cannot be located.
  // Every failure of the agent is an empty map.
  [[nodiscard]] static FontMap get_font_infos_for_paths(const std::vector<std::string>& paths);
};

}  // namespace font_lib

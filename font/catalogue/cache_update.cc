// Bringing the catalogue up to date: what vanished, what is new or changed, and the record of
// the last change.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "cache_file/font_cache.h"
#include "cache_file/font_json_writer.h"
#include "catalogue/font_collect.h"
#include "catalogue/font_log.h"
#include "catalogue/modified_fonts.h"
#include "parsing/font.h"

#ifndef VEXLO_EXCLUDED_VENDOR_MARKER
#error "VEXLO_EXCLUDED_VENDOR_MARKER must be set by the build"
#endif

namespace font_lib {

constexpr std::string_view EXCLUDED_VENDOR_MARKER_VALUE = VEXLO_EXCLUDED_VENDOR_MARKER;
// An empty marker would be contained in every path and hide every change.
static_assert(!EXCLUDED_VENDOR_MARKER_VALUE.empty());
const std::string_view EXCLUDED_VENDOR_MARKER = EXCLUDED_VENDOR_MARKER_VALUE;

namespace {

constexpr std::string_view SUPPLEMENTAL_FONTS = "/System/Library/Fonts/Supplemental";
constexpr std::string_view DOWNLOADED_ASSETS = "/System/Library/AssetsV2";

// Whether a file whose status time is `file` changed after `stamp`, a time of the system clock
// taken before its metadata was last collected (or the file's own earlier time, when it changed
// while being collected). Compared to the nanosecond where the file system keeps nanoseconds. A
// time without any is taken to come from a file system that keeps whole seconds, where a change
// in the stamp's own second cannot be told from one just before it: it counts as a change,
// since a change must never be missed.
bool changed_since(const FileTime& file, const CacheTime& stamp) {
  if (!file.ok) return false;
  if (file.nanos == 0) return file.secs >= stamp.secs;
  return CacheTime(file.secs, file.nanos) > stamp;
}

// The status times of every path, on two threads for long lists: the queries are the floor of
// an update that finds nothing changed.
std::vector<FileTime> file_status_times(const std::vector<std::string>& paths) {
  std::vector<FileTime> times(paths.size());
  const auto query = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) times[i] = file_status_time(paths[i]);
  };
  constexpr std::size_t SHARED_FROM = 2048;
  if (paths.size() < SHARED_FROM || std::thread::hardware_concurrency() < 2) {
    query(0, paths.size());
    return times;
  }
  const std::size_t half = paths.size() / 2;
  std::thread other(query, half, paths.size());
  query(0, half);
  other.join();
  return times;
}

// Whole seconds of the system clock, or nothing when it stands at or before 1970.
std::optional<std::int64_t> seconds_now() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  if (seconds.count() <= 0) return std::nullopt;
  return static_cast<std::int64_t>(seconds.count());
}

}  // namespace

bool is_reported_as_modified(std::string_view path) {
  return !path.starts_with(SUPPLEMENTAL_FONTS) && !path.starts_with(DOWNLOADED_ASSETS) &&
         path.find(EXCLUDED_VENDOR_MARKER) == std::string_view::npos;
}

bool Cache::should_update_cached_font(const std::string& path) const {
  return should_update_cached_font(path, file_status_time(path));
}

bool Cache::should_update_cached_font(const std::string& path, const FileTime& file) const {
  if (const auto hung = memo.timed_out.find(path); hung != memo.timed_out.end()) {
    if (hung->second == file) return false;
  }
  const auto cached = fonts_cached_at.find(path);
  if (cached == fonts_cached_at.end()) {
    log()->info("[fonts] font_cache doesn't contain: {}.", path);
    return true;
  }
  if (cached->second.secs < 0) return false;
  const std::int64_t file_seconds = file.ok ? file.secs : 0;
  if (!changed_since(file, cached->second)) return false;

  if (const auto found = fonts.find(path); found != fonts.end()) {
    if (found->second.empty()) return false;
    const std::int64_t recorded = found->second.front().modified_at;
    if (file_seconds != recorded) {
      log()->info("[fonts] {} is not equal to {}: {}", file_seconds, recorded, path);
    } else {
      log()->info("[fonts] {}.{:09} is after {}.{:09}: {}", file.secs, file.nanos,
                  cached->second.secs, cached->second.nanos, path);
    }
    return true;
  }
  log()->info("[fonts] {} is after {}: {}", file_seconds, cached->second.secs, path);
  return true;
}

std::shared_ptr<const std::string> Cache::fonts_json() {
  if (!memo.fonts_json || memo.fonts_json_at != memo.fonts_generation) {
    memo.fonts_json = std::make_shared<const std::string>(write_font_map_json(fonts));
    memo.fonts_json_at = memo.fonts_generation;
  }
  return memo.fonts_json;
}

void Cache::update_cache_if_needed() {
  bool relisted = false;
  const std::vector<std::string>& listed = memo.listing.current(relisted);
  log()->info("[fonts] found {} paths on disk", listed.size());

  // Only keys of `fonts` can vanish, and they need looking at only when the listing or `fonts`
  // moved since they were last found listed.
  std::vector<std::string> vanished;
  if (relisted || memo.keys_checked_at != memo.fonts_generation) {
    const std::unordered_set<std::string_view> on_disk(listed.begin(), listed.end());
    for (const auto& [path, faces] : fonts) {
      if (!on_disk.contains(path)) vanished.push_back(path);
    }
  }
  for (const auto& path : vanished) {
    fonts.erase(path);
    fonts_cached_at.erase(path);
    log()->info("[fonts] removed {} from font_cache.", path);
  }

  const std::vector<FileTime> times = file_status_times(listed);
  std::vector<std::string> selected;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (should_update_cached_font(listed[i], times[i])) selected.push_back(listed[i]);
  }
  if (vanished.empty() && selected.empty()) {
    memo.keys_checked_at = memo.fonts_generation;
    return;
  }
  ++memo.fonts_generation;

  cache_fonts(selected);
  // A file whose time moved while it was being collected may have been read half old, half new:
  // its stamp becomes its time from before, so that the next update collects it again.
  const std::vector<FileTime> after = file_status_times(selected);
  for (std::size_t i = 0, k = 0; i < listed.size() && k < selected.size(); ++i) {
    if (listed[i] != selected[k]) continue;
    const FileTime& before = times[i];
    if (after[k] != before && before.ok) {
      if (const auto stamp = fonts_cached_at.find(selected[k]); stamp != fonts_cached_at.end()) {
        stamp->second = std::min(stamp->second, CacheTime(before.secs, before.nanos));
      }
    }
    ++k;
  }
  // Written before the change is recorded below, so the file keeps the previous change's record;
  // a restarted app reports that one until it sees a change of its own.
  save_to_disk();
  if (const auto now = seconds_now()) modified_at = *now;
  FontMap changed;
  for (const auto& path : selected) {
    if (!is_reported_as_modified(path)) continue;
    if (const auto found = fonts.find(path); found != fonts.end()) {
      changed.insert_or_assign(path, found->second);
    }
  }
  modified_fonts = std::move(changed);
}

}  // namespace font_lib

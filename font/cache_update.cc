// Bringing the catalogue up to date: what vanished, what is new or changed, and the record of
// the last change.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "font_cache.h"
#include "font_collect.h"
#include "font_log.h"
#include "modified_fonts.h"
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
  const auto cached = fonts_cached_at.find(path);
  if (cached == fonts_cached_at.end()) {
    log()->info("[fonts] font_cache doesn't contain: {}.", path);
    return true;
  }
  // CacheTime counts nanoseconds in 64 bits, so its seconds always fit; only a time before 1970
  // is refused.
  if (cached->second.time_since_epoch().count() < 0) return false;
  const std::int64_t cached_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(cached->second.time_since_epoch()).count();
  const std::int64_t file_seconds = status_change_time(path);

  if (const auto found = fonts.find(path); found != fonts.end()) {
    if (found->second.empty()) return false;
    const std::int64_t recorded = found->second.front().modified_at;
    if (file_seconds == recorded) return false;
    log()->info("[fonts] {} is not equal to {}: {}", file_seconds, recorded, path);
    return true;
  }
  if (cached_seconds >= file_seconds) return false;
  log()->info("[fonts] {} is after {}: {}", file_seconds, cached_seconds, path);
  return true;
}

void Cache::update_cache_if_needed() {
  const std::vector<std::string> listed = get_font_paths();
  log()->info("[fonts] found {} paths on disk", listed.size());

  const std::unordered_set<std::string> on_disk(listed.begin(), listed.end());
  std::vector<std::string> vanished;
  for (const auto& [path, faces] : fonts) {
    if (!on_disk.contains(path)) vanished.push_back(path);
  }
  for (const auto& path : vanished) {
    fonts.erase(path);
    fonts_cached_at.erase(path);
    log()->info("[fonts] removed {} from font_cache.", path);
  }

  std::vector<std::string> selected;
  for (const auto& path : listed) {
    if (should_update_cached_font(path)) selected.push_back(path);
  }
  if (vanished.empty() && selected.empty()) return;

  cache_fonts(selected);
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

// Bringing the catalogue up to date: what vanished, what is new or changed, and the record of
// the last change.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/file_stamp.h"
#include "cache_file/font_json_writer.h"
#include "catalogue/catalogue.h"
#include "catalogue/font_collect.h"
#include "catalogue/modified_fonts.h"
#include "font_log.h"
#include "parsing/font.h"

#ifndef VEXLO_EXCLUDED_VENDOR_MARKER
#error "VEXLO_EXCLUDED_VENDOR_MARKER must be set by the build"
#endif

namespace font_lib {

constexpr std::string_view kExcludedVendorMarkerValue = VEXLO_EXCLUDED_VENDOR_MARKER;
// An empty marker would be contained in every path and hide every change.
static_assert(!kExcludedVendorMarkerValue.empty());
const std::string_view EXCLUDED_VENDOR_MARKER = kExcludedVendorMarkerValue;

namespace {

constexpr std::string_view kSupplementalFonts = "/System/Library/Fonts/Supplemental";
constexpr std::string_view kDownloadedAssets = "/System/Library/AssetsV2";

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

FileTime change_time(const std::optional<base::FileStamp>& file) {
  if (!file) return {};
  return {file->changed_s, static_cast<std::uint32_t>(file->changed_ns), true};
}

// Whether every path the catalogue keeps (in `fonts`, `fonts_cached_at`, `fonts_read_from`) is
// among `listed`: then nothing vanished, which an update learns from one lookup per listed path in
// each map rather than from a set of the whole listing. The counts tell only over distinct paths,
// which a sorted listing (as the folders give it) shows at one comparison per path; any other
// listing is left to the set.
bool all_keys_listed(const Cache& cache, const std::vector<std::string>& listed) {
  if (std::adjacent_find(listed.begin(), listed.end(), std::greater_equal<>()) != listed.end())
    return false;
  std::size_t in_fonts = 0;
  std::size_t in_cached_at = 0;
  std::size_t in_read_from = 0;
  for (const auto& path : listed) {
    if (cache.fonts.contains(path)) ++in_fonts;
    if (cache.fonts_cached_at.contains(path)) ++in_cached_at;
    if (cache.fonts_read_from.contains(path)) ++in_read_from;
  }
  return in_fonts == cache.fonts.size() && in_cached_at == cache.fonts_cached_at.size() &&
         in_read_from == cache.fonts_read_from.size();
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
  return !path.starts_with(kSupplementalFonts) && !path.starts_with(kDownloadedAssets) &&
         path.find(EXCLUDED_VENDOR_MARKER) == std::string_view::npos;
}

bool Catalogue::should_update_cached_font(const std::string& path) const {
  AgentProgram agent;
  return should_update_cached_font(path, base::file_stamp(path), cache_time_now(), agent);
}

bool Catalogue::should_update_cached_font(const std::string& path,
                                      const std::optional<base::FileStamp>& file,
                                      const CacheTime& now, AgentProgram& agent) const {
  const auto cached = fonts_cached_at.find(path);
  if (cached == fonts_cached_at.end()) {
    log()->info("[fonts] font_cache doesn't contain: {}.", path);
    return true;
  }
  if (cached->second.secs < 0) return false;
  // A stamp taken while the clock ran ahead would hide every change made before the clock
  // caught up with it.
  if (cached->second > now) {
    log()->info("[fonts] stamp {}.{:09} lies after now, {}.{:09}: {}", cached->second.secs,
                cached->second.nanos, now.secs, now.nanos, path);
    return true;
  }
  const FileTime time = change_time(file);
  const std::int64_t file_seconds = time.ok ? time.secs : 0;
  if (changed_since(time, cached->second)) {
    if (const auto found = fonts.find(path); found != fonts.end() && !found->second.empty()) {
      const std::int64_t recorded = found->second.front().modified_at;
      if (file_seconds != recorded) {
        log()->info("[fonts] {} is not equal to {}: {}", file_seconds, recorded, path);
      } else {
        log()->info("[fonts] {}.{:09} is after {}.{:09}: {}", time.secs, time.nanos,
                    cached->second.secs, cached->second.nanos, path);
      }
    } else {
      log()->info("[fonts] {} is after {}: {}", file_seconds, cached->second.secs, path);
    }
    return true;
  }
  const auto read_from = fonts_read_from.find(path);
  if (read_from == fonts_read_from.end()) return false;
  // Another file at the path (a link pointed elsewhere, a folder swapped in, an older file moved
  // over it) or this one changed in place within its time's tick: its times alone may not tell.
  if (!file || file_identity(*file) != read_from->second.file) {
    log()->info("[fonts] the file at {} is not the one last read", path);
    return true;
  }
  const auto& failed_agent = read_from->second.failed_agent;
  if (!failed_agent) return false;
  // Without an agent at hand a file an agent failed on is not read in this process either.
  const auto& current_agent = agent.identity();
  if (!current_agent || *current_agent == *failed_agent) return false;
  log()->info("[fonts] the font agent changed since it failed on {}", path);
  return true;
}

std::shared_ptr<const std::string> Catalogue::fonts_json() {
  if (!memo.fonts_json || memo.fonts_json_at != memo.fonts_generation) {
    memo.fonts_json = std::make_shared<const std::string>(write_font_map_json(fonts));
    memo.fonts_json_at = memo.fonts_generation;
  }
  return memo.fonts_json;
}

void Catalogue::update_cache_if_needed() {
  bool relisted = false;
  const std::vector<std::string>& listed = memo.listing.current(relisted);
  log()->info("[fonts] found {} paths on disk", listed.size());

  // Only paths the catalogue keeps can vanish, and they need looking at only when the listing or
  // the catalogue moved since they were last found listed.
  std::vector<std::string> vanished;
  if ((relisted || memo.keys_checked_at != memo.fonts_generation) &&
      !all_keys_listed(*this, listed)) {
    const std::unordered_set<std::string_view> on_disk(listed.begin(), listed.end());
    for (const auto& [path, faces] : fonts) {
      if (!on_disk.contains(path)) vanished.push_back(path);
    }
    for (const auto& path : vanished) {
      fonts.erase(path);
      fonts_cached_at.erase(path);
      fonts_read_from.erase(path);
      log()->info("[fonts] removed {} from font_cache.", path);
    }
    // Stamps of files that had no faces and are gone: kept, they would grow with every file
    // that ever passed through the font folders.
    const std::size_t stamps = fonts_cached_at.size() + fonts_read_from.size();
    std::erase_if(fonts_cached_at, [&](const auto& entry) { return !on_disk.contains(entry.first); });
    std::erase_if(fonts_read_from, [&](const auto& entry) { return !on_disk.contains(entry.first); });
    if (fonts_cached_at.size() + fonts_read_from.size() != stamps) memo.unsaved = true;
  }

  // Statuses queried with the listing (at a start) are as good as any taken now: a file that
  // changed since then shows the change at the next update.
  std::vector<std::optional<base::FileStamp>> files = memo.listing.take_statuses_ahead();
  if (files.size() != listed.size()) files = file_statuses(listed);
  const CacheTime now = cache_time_now();
  AgentProgram agent;
  std::vector<std::string> selected;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (should_update_cached_font(listed[i], files[i], now, agent)) {
      selected.push_back(listed[i]);
    } else if (files[i] && !fonts_read_from.contains(listed[i]) && fonts_cached_at.contains(listed[i])) {
      // Stamped by a version that kept no identities, and unchanged by its times: from here on
      // its identity tells as well.
      fonts_read_from.insert_or_assign(listed[i], ReadFrom{file_identity(*files[i]), std::nullopt});
      memo.unsaved = true;
    }
  }
  const auto save_unsaved = [&] {
    if (!memo.unsaved) return;
    save_to_disk();
    memo.unsaved = false;
  };
  if (vanished.empty() && selected.empty()) {
    memo.keys_checked_at = memo.fonts_generation;
    save_unsaved();
    return;
  }
  ++memo.fonts_generation;

  const std::vector<std::string> decided = cache_fonts(selected);
  // A file whose time moved while it was being collected may have been read half old, half new:
  // its stamp becomes its time from before, so that the next update collects it again.
  const std::vector<std::optional<base::FileStamp>> after = file_statuses(selected);
  for (std::size_t i = 0, k = 0; i < listed.size() && k < selected.size(); ++i) {
    if (listed[i] != selected[k]) continue;
    const FileTime before = change_time(files[i]);
    if (change_time(after[k]) != before && before.ok) {
      if (const auto stamp = fonts_cached_at.find(selected[k]); stamp != fonts_cached_at.end()) {
        stamp->second = std::min(stamp->second, CacheTime(before.secs, before.nanos));
      }
    }
    ++k;
  }
  // Nothing was decided (the agent could not be used) and nothing went: no change to record.
  if (vanished.empty() && decided.empty()) {
    save_unsaved();
    return;
  }
  if (const auto seconds = seconds_now()) modified_at = *seconds;
  FontMap changed;
  for (const auto& path : decided) {
    if (!is_reported_as_modified(path)) continue;
    if (const auto found = fonts.find(path); found != fonts.end()) {
      changed.insert_or_assign(path, found->second);
    }
  }
  modified_fonts = std::move(changed);
  // Written once the change is recorded, so that a restarted app reports this change.
  save_to_disk();
  memo.unsaved = false;
}

}  // namespace font_lib

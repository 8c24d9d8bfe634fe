#include "cache_file/font_cache.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/home_folder.h"
#include "base/utf8.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_writer.h"
#include "cache_file/font_limits.h"
#include "cache_file/temporary_files.h"
#include "font_log.h"

namespace font_lib {

namespace {

constexpr std::string_view kSupportFolder = "Library/Application Support";
constexpr std::string_view kAppFolder = "Vexlo";
constexpr std::string_view kCacheFile = "font_cache.json";
// A cache write takes well under a second; a temporary file this old belongs to a process that
// died during its write.
constexpr std::chrono::minutes kStaleTemporaryAge{5};

// One slash between the parts, also when the first already ends in one.
std::string join(std::string base, std::string_view part) {
  if (!base.empty() && base.back() != '/') base += '/';
  base += part;
  return base;
}

}  // namespace

std::optional<std::string> Cache::cache_path() {
  const auto home = base::home_folder();
  if (!home) return std::nullopt;
  const std::string folder = join(join(*home, kSupportFolder), kAppFolder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::nullopt;
  std::string path = join(folder, kCacheFile);
  if (!base::is_valid_utf8(path)) return std::nullopt;
  return path;
}

void Cache::save_to_disk() const {
  const auto path = cache_path();
  if (!path) return;
  // Serialised before the file is touched, so a time before 1970 leaves the old file in place.
  const auto json = write_cache_json(*this);
  if (!json || !base::replace_file(*path, *json)) return;
  log()->info("[fonts] wrote font_cache to disk.");
}

FileIdentity file_identity(const base::FileStamp& stamp) {
  return {stamp.device, stamp.inode, stamp.size, stamp.changed_s,
          static_cast<std::uint32_t>(stamp.changed_ns)};
}

std::optional<Cache> Cache::read_from_disk() {
  bool mended = false;
  return read_from_disk(mended);
}

std::optional<Cache> Cache::read_from_disk(bool& mended, std::string* fonts_json) {
  mended = false;
  if (fonts_json != nullptr) fonts_json->clear();
  const auto path = cache_path();
  if (!path) return std::nullopt;
  // Reading the cache is the catalogue's start in a process: the moment to clear what writes of
  // killed processes left behind.
  if (const std::size_t removed = remove_stale_temporaries(*path, kStaleTemporaryAge)) {
    log()->info("[fonts] removed {} stale temporary font_cache file(s).", removed);
  }
  auto bytes = base::read_regular_file_bytes(*path, base::kNoSizeLimit, kJsonReadPadding);
  if (!bytes) return std::nullopt;
  std::string text;
  auto cache = read_cache_json_in_place(std::span(bytes->data.get(), bytes->capacity), bytes->size,
                                        fonts_json != nullptr ? &text : nullptr);
  bytes.reset();
  if (!cache) return std::nullopt;
  log()->info("[fonts] read font_cache from disk.");
  if (cache->version != CACHE_VERSION) {
    log()->warn("[fonts] cache versions don't match: {} != {}", cache->version, CACHE_VERSION);
    return std::nullopt;
  }
  // No write of ours holds an empty list: one edited in would keep its file from being read
  // again, so the file is unstamped and read at the first update.
  const std::size_t entries = cache->fonts.size();
  std::erase_if(cache->fonts, [&](const auto& entry) {
    if (!entry.second.empty()) return false;
    cache->fonts_cached_at.erase(entry.first);
    cache->fonts_read_from.erase(entry.first);
    log()->info("[fonts] {} is listed without faces; it is read again.", entry.first);
    return true;
  });
  // A catalogue written by a version without a bound on the whole may be too large for a
  // JavaScript string; its largest files go, and stay stamped, so they are not read again.
  for (const auto& dropped : drop_fonts_over_catalogue_bounds(cache->fonts)) {
    if (cache->modified_fonts) cache->modified_fonts->erase(dropped);
  }
  if (cache->fonts.size() != entries) {
    mended = true;
  } else if (fonts_json != nullptr && !text.empty() && text.size() <= kMaxCatalogueJsonBytes) {
    *fonts_json = std::move(text);
  }
  return cache;
}

}  // namespace font_lib

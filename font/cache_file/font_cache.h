// The persistent catalogue and its file, font_cache.json in the application's support folder.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/file_stamp.h"
#include "font_info.h"

namespace font_lib {

// The only `version` the reader accepts and the one every write carries.
inline constexpr std::int32_t CACHE_VERSION = 9;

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

// Which file a path named, and in which state, as far as the file system tells: device, inode,
// size and status-change time. A path that comes to name another file (a symbolic link pointed
// elsewhere, a folder swapped in, an older file renamed over it) has another identity even when
// its times lie before the stamp of the last collection.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t changed_secs = 0;
  std::uint32_t changed_nanos = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
[[nodiscard]] FileIdentity file_identity(const base::FileStamp& stamp);

// What the last verdict on a path was made from. `failed_agent` is set when the font agent timed
// out or crashed on this file alone: it names that agent's program file, and the file is left out
// of the catalogue, without being asked about again, until the file or the agent changes. Kept in
// the cache file under "fonts_read_from", a key that older readers skip: each path maps to a row
// of integers, [device, inode, size, changed_secs, changed_nanos], followed by the same five of the
// agent when it failed on the file.
struct ReadFrom {
  FileIdentity file;
  std::optional<FileIdentity> failed_agent;

  friend bool operator==(const ReadFrom&, const ReadFrom&) = default;
};
using ReadFromMap = std::unordered_map<std::string, ReadFrom>;

// The catalogue as the cache file holds it: a plain record. Keeping it up to date is the
// Catalogue's business (catalogue/catalogue.h); this is what is stored and read back.
struct Cache {
  FontMap fonts;
  // Every path whose metadata was collected, successfully or not, and when.
  CachedAtMap fonts_cached_at;
  std::int32_t version = CACHE_VERSION;
  // Seconds since 1970 of the last change of the catalogue, and what it added or altered.
  std::optional<std::int64_t> modified_at;
  std::optional<FontMap> modified_fonts;
  // For every stamped path whose file could be queried, the file its verdict was made from.
  ReadFromMap fonts_read_from;

  friend bool operator==(const Cache&, const Cache&) = default;

  // Full path of the cache file; creates its folder on every call. Nothing when there is no
  // home folder, the folder cannot be made, or the path is not UTF-8.
  [[nodiscard]] static std::optional<std::string> cache_path();

  // Replaces the cache file as a whole or not at all. Failures are silent.
  void save_to_disk() const;

  // The stored catalogue, or nothing when the file is missing, unreadable or of another version.
  // What no write of ours leaves behind is mended on the way in: an entry without faces (edited
  // by hand) is dropped and unstamped, so that its file is read again, and a catalogue over its
  // bounds (font_limits.h) loses its largest files. `mended` tells whether it was, so that the
  // file can be written again. `fonts_json`, when given, receives the JSON text of `fonts` as the
  // file holds it, where the file holds it as the writer writes it and nothing was mended (the
  // reader's rule, font_json_reader.h), so that a start which finds nothing changed need not
  // write again what it just read; it is left empty otherwise.
  [[nodiscard]] static std::optional<Cache> read_from_disk(bool& mended,
                                                           std::string* fonts_json = nullptr);
  [[nodiscard]] static std::optional<Cache> read_from_disk();
};

}  // namespace font_lib

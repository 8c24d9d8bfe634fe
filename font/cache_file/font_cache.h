// The persistent catalogue and its file, font_cache.json in the application's support folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/file_stamp.h"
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

// The identity of the font agent's program file, looked up once the first time an update needs it;
// nothing when the agent cannot be located.
class AgentProgram {
 public:
  [[nodiscard]] const std::optional<FileIdentity>& identity();

 private:
  bool looked_up_ = false;
  std::optional<FileIdentity> identity_;
};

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
  // The agent failed even on an empty request at the last collection: the next one makes sure it
  // works before sending it any file.
  bool agent_failing = false;
  // The catalogue differs from the cache file without a change to record (a file read back and
  // brought within bounds, stamps of vanished files dropped): written at the next update.
  bool unsaved = false;
};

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

  CatalogueMemo memo;

  // The stored fields; the memo is not part of the catalogue's value.
  friend bool operator==(const Cache& a, const Cache& b) {
    return a.fonts == b.fonts && a.fonts_cached_at == b.fonts_cached_at &&
           a.version == b.version && a.modified_at == b.modified_at &&
           a.modified_fonts == b.modified_fonts && a.fonts_read_from == b.fonts_read_from;
  }

  // Full path of the cache file; creates its folder on every call. Nothing when there is no
  // home folder, the folder cannot be made, or the path is not UTF-8.
  [[nodiscard]] static std::optional<std::string> cache_path();

  // Replaces the cache file as a whole or not at all. Failures are silent.
  void save_to_disk() const;

  // The stored catalogue, or nothing when the file is missing, unreadable or of another version.
  // What no write of ours leaves behind is mended on the way in: an entry without faces (edited
  // by hand) is dropped and unstamped, so that its file is read again, and a catalogue over its
  // bounds (font_limits.h) loses its largest files.
  [[nodiscard]] static std::optional<Cache> read_from_disk();

  // On the process-wide catalogue the operations below run with its lock held (catalogue_lock.h).

  // Lists the font files again, drops vanished ones, collects new and changed ones, and when
  // anything changed writes the file and records the change in `modified_at`/`modified_fonts`.
  void update_cache_if_needed();

  // Whether the metadata of `path` must be collected (again); logs why when it must. A path must
  // be collected when it has no stamp, when its stamp lies in the future (a clock that ran ahead
  // would otherwise hide every later change), when its file's status time lies after the stamp,
  // when it names another file or the file changed size, and when the agent that failed on it has
  // been replaced.
  [[nodiscard]] bool should_update_cached_font(const std::string& path) const;
  // The same, given the file's status (nothing when it cannot be queried) and the time now, so
  // that the status queries of many paths can be made together (and on both cores).
  [[nodiscard]] bool should_update_cached_font(const std::string& path,
                                               const std::optional<base::FileStamp>& file,
                                               const CacheTime& now, AgentProgram& agent) const;

  // The JSON text of `fonts`, written again only when `fonts` changed since the last one.
  [[nodiscard]] std::shared_ptr<const std::string> fonts_json();

  // Collects the faces of `paths` through the font agent (whole list, batches, then one path at
  // a time for what a batch left without an answer) and stores a verdict on each path the agent
  // answered for: its faces replace the old ones, or, when it has none (or goes over a limit),
  // the path leaves `fonts`. A path the agent timed out or crashed on when asked about alone,
  // while it answers other requests, is left out as well, tied to that agent. Each verdict is
  // stamped in `fonts_cached_at` with the time before the first agent run and recorded in
  // `fonts_read_from`. A path without a verdict (the agent could not be started, failed on every
  // request, was killed, or gave an answer that cannot be read) keeps its faces and its old stamp,
  // so that a later update asks again. Gives the paths that got a verdict, in list order.
  std::vector<std::string> cache_fonts(std::vector<std::string> paths);

  // One exchange with the font agent, or the in-process parser when the agent cannot be located.
  // Every failure of the agent is an empty map.
  [[nodiscard]] static FontMap get_font_infos_for_paths(const std::vector<std::string>& paths);
};

}  // namespace font_lib

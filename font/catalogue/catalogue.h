// The catalogue as it lives in this process: the stored record (Cache), what is kept in memory
// beside it, and the operations that bring it up to date with the font files on the machine,
// collecting metadata through the font agent. The process-wide one and its lock are in
// catalogue_lock.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_stamp.h"
#include "cache_file/font_cache.h"
#include "catalogue/font_listing.h"
#include "font_info.h"

namespace font_lib {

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

// Derived from the record rather than holding it, so that the operations read and write the
// stored fields by the same names as the cache file's code does.
class Catalogue : public Cache {
 public:
  Catalogue() = default;
  explicit Catalogue(Cache stored) : Cache(std::move(stored)) {}

  CatalogueMemo memo;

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

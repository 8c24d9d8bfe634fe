#include "catalogue/catalogue_lock.h"

#include <optional>
#include <string>
#include <vector>

#include "catalogue/process_state.h"
#include "font_log.h"

namespace font_lib {

// Global state: CACHE, the process's one catalogue and its lock. Never destroyed: a thread of the
// host may still be inside an operation while the process exits, and it must not find the lock
// gone.
ProcessCatalogue& process_catalogue() {
  static ProcessCatalogue* const instance = new ProcessCatalogue;
  return *instance;
}

namespace {

Catalogue initial_cache() {
  bool mended = false;
  if (auto stored = Cache::read_from_disk(mended)) {
    Catalogue catalogue(std::move(*stored));
    catalogue.memo.unsaved = mended;
    catalogue.update_cache_if_needed();
    return catalogue;
  }
  log()->info("[fonts] creating new font_cache.");
  // A first fill is not a change: modified_at and modified_fonts stay absent.
  Catalogue fresh;
  bool relisted = false;
  fresh.cache_fonts(fresh.memo.listing.current(relisted));
  fresh.save_to_disk();
  return fresh;
}

}  // namespace

// Building the catalogue under the lock makes callers that arrive meanwhile wait for it, and a
// build that throws leaves nothing behind, so the next caller tries again.
LockedCatalogue lock_catalogue() {
  ProcessCatalogue& state = process_catalogue();
  std::unique_lock lock(state.mutex);
  const bool building = !state.catalogue;
  if (building) state.catalogue = initial_cache();
  return LockedCatalogue(std::move(lock), *state.catalogue, building);
}

}  // namespace font_lib

#include "catalogue/catalogue_lock.h"

#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "catalogue/agent_lookup.h"
#include "catalogue/font_log.h"

namespace font_lib {

namespace {

struct Catalogue {
  std::mutex mutex;
  std::optional<Cache> cache;
};

// Never destroyed: a thread of the host may still be inside an operation while the process
// exits, and it must not find the lock gone.
Catalogue& catalogue() {
  static Catalogue* const instance = new Catalogue;
  return *instance;
}

// The cache file, read while another thread lists the font folders: neither needs the other, and
// both are most of a start's work. Without a second thread the folders are listed later, by the
// first update, as they always were.
std::optional<Cache> read_while_listing(FontListing& listing) {
  std::exception_ptr listing_failed;
  std::optional<std::thread> lister;
  try {
    lister.emplace([&] {
      try {
        listing.list_ahead();
      } catch (...) {
        listing_failed = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    return Cache::read_from_disk();
  }
  std::optional<Cache> stored;
  try {
    stored = Cache::read_from_disk();
  } catch (...) {
    lister->join();
    throw;
  }
  lister->join();
  if (listing_failed) std::rethrow_exception(listing_failed);
  return stored;
}

Cache initial_cache() {
  FontListing listing;
  if (auto stored = read_while_listing(listing)) {
    stored->memo.listing = std::move(listing);
    stored->update_cache_if_needed();
    return std::move(*stored);
  }
  log()->info("[fonts] creating new font_cache.");
  // A first fill is not a change: modified_at and modified_fonts stay absent.
  Cache fresh;
  fresh.memo.listing = std::move(listing);
  bool relisted = false;
  fresh.cache_fonts(fresh.memo.listing.current(relisted));
  fresh.save_to_disk();
  return fresh;
}

}  // namespace

// Building the catalogue under the lock makes callers that arrive meanwhile wait for it, and a
// build that throws leaves nothing behind, so the next caller tries again.
LockedCatalogue lock_catalogue() {
  Catalogue& state = catalogue();
  std::unique_lock lock(state.mutex);
  const bool building = !state.cache;
  if (building) state.cache = initial_cache();
  return LockedCatalogue(std::move(lock), *state.cache, building);
}

void reset_catalogue_for_testing() {
  Catalogue& state = catalogue();
  const std::lock_guard lock(state.mutex);
  state.cache.reset();
  forget_agent_lookups_for_testing();
}

}  // namespace font_lib

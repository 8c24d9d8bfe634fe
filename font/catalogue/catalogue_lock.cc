#include "catalogue/catalogue_lock.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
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

// What the start reads from the cache file: the stored record, whether reading it mended it, and
// the text of its font map where the file holds it as the writer writes it.
struct StoredCache {
  std::optional<Cache> cache;
  bool mended = false;
  std::string fonts_json;
};

// The cache file, read while another thread lists the font folders: neither needs the other, and
// both are most of a start's work. Without a second thread the folders are listed later, by the
// first update, as they always were.
StoredCache read_while_listing(FontListing& listing) {
  StoredCache stored;
  const auto read = [&] { stored.cache = Cache::read_from_disk(stored.mended, &stored.fonts_json); };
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
    read();
    return stored;
  }
  try {
    read();
  } catch (...) {
    lister->join();
    throw;
  }
  lister->join();
  if (listing_failed) std::rethrow_exception(listing_failed);
  return stored;
}

Catalogue initial_cache() {
  FontListing listing;
  StoredCache stored = read_while_listing(listing);
  if (stored.cache) {
    Catalogue catalogue(std::move(*stored.cache));
    catalogue.memo.listing = std::move(listing);
    catalogue.memo.unsaved = stored.mended;
    // Until the map changes, its text is the one the file holds: a start that finds nothing
    // changed does not write it out again.
    if (!stored.fonts_json.empty()) {
      catalogue.memo.fonts_json = std::make_shared<const std::string>(std::move(stored.fonts_json));
      catalogue.memo.fonts_json_at = catalogue.memo.fonts_generation;
    }
    catalogue.update_cache_if_needed();
    return catalogue;
  }
  log()->info("[fonts] creating new font_cache.");
  // A first fill is not a change: modified_at and modified_fonts stay absent.
  Catalogue fresh;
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
  ProcessCatalogue& state = process_catalogue();
  std::unique_lock lock(state.mutex);
  const bool building = !state.catalogue;
  if (building) state.catalogue = initial_cache();
  return LockedCatalogue(std::move(lock), *state.catalogue, building);
}

}  // namespace font_lib

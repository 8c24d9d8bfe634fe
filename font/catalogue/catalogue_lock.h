// The process-wide catalogue, CACHE: one Catalogue behind one lock. It is built on first use, from
// the cache file or from scratch, and kept until the process ends. Whoever holds a
// LockedCatalogue has the catalogue to itself; every catalogue operation holds one for its whole
// run, agent runs and file writes included.
#pragma once

#include <mutex>
#include <utility>

#include "catalogue/catalogue.h"

namespace font_lib {

class [[nodiscard]] LockedCatalogue {
 public:
  Catalogue& operator*() const noexcept { return *catalogue_; }
  Catalogue* operator->() const noexcept { return catalogue_; }
  // The catalogue was built (and, from the file, brought up to date) by this very lock: an
  // update right away would only repeat that one.
  [[nodiscard]] bool just_built() const noexcept { return just_built_; }

 private:
  friend LockedCatalogue lock_catalogue();
  LockedCatalogue(std::unique_lock<std::mutex> lock, Catalogue& catalogue, bool just_built) noexcept
      : lock_(std::move(lock)), catalogue_(&catalogue), just_built_(just_built) {}

  std::unique_lock<std::mutex> lock_;
  Catalogue* catalogue_;
  bool just_built_;
};

// Waits for the lock, building the catalogue first if this is the process's first use. The lock
// is not recursive: never call this (or an entry operation) while holding it. An exception that
// leaves the holder's scope releases the lock, and the catalogue stays as it was left.
[[nodiscard]] LockedCatalogue lock_catalogue();

}  // namespace font_lib

// How far an update has got in reading font files, for a caller that shows it (getFontsAsync's
// progress callback). The update runs on one thread under the catalogue's lock, deep below the
// entry operations, so the caller names its observer for that thread rather than passing it down
// through every step of the catalogue's set-up and update.
#pragma once

#include <cstddef>

namespace font_lib {

// `done` of `total` files read, counting only the files this update reads (new and changed ones):
// first 0 of all, last all of all. Called on the updating thread, with the catalogue locked, so it
// must be quick and must not call into the catalogue.
using CollectionProgress = void (*)(std::size_t done, std::size_t total) noexcept;

// While alive, the updates that run on this thread report to `progress`.
class ScopedCollectionProgress {
 public:
  explicit ScopedCollectionProgress(CollectionProgress progress) noexcept;
  ~ScopedCollectionProgress();
  ScopedCollectionProgress(const ScopedCollectionProgress&) = delete;
  ScopedCollectionProgress& operator=(const ScopedCollectionProgress&) = delete;

 private:
  CollectionProgress previous_;
};

// To this thread's observer, if any.
void report_collection_progress(std::size_t done, std::size_t total) noexcept;

}  // namespace font_lib

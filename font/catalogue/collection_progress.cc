#include "catalogue/collection_progress.h"

namespace font_lib {
namespace {

// Per-thread global state: the observer that ScopedCollectionProgress names for its thread.
thread_local CollectionProgress observer = nullptr;

}  // namespace

ScopedCollectionProgress::ScopedCollectionProgress(CollectionProgress progress) noexcept
    : previous_(observer) {
  observer = progress;
}

ScopedCollectionProgress::~ScopedCollectionProgress() { observer = previous_; }

void report_collection_progress(std::size_t done, std::size_t total) noexcept {
  if (observer != nullptr) observer(done, total);
}

}  // namespace font_lib

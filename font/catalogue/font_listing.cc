// Where the platform lists the font files from its folders (font_folders.h), the folders say
// cheaply whether the list may have changed, and the list is taken from them straight, without the
// round trip through CoreFoundation URLs that `get_font_paths` makes; elsewhere the font manager
// is asked every time.
#include "catalogue/font_listing.h"

#include <font_folders/font_folders.h>

#include <thread>
#include <utility>

#include "parsing/font.h"

namespace font_lib {

std::vector<std::optional<base::FileStamp>> file_statuses(const std::vector<std::string>& paths,
                                                          bool share) {
  std::vector<std::optional<base::FileStamp>> statuses(paths.size());
  const auto query = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) statuses[i] = base::file_stamp(paths[i]);
  };
  constexpr std::size_t kSharedFrom = 2048;
  if (!share || paths.size() < kSharedFrom || std::thread::hardware_concurrency() < 2) {
    query(0, paths.size());
    return statuses;
  }
  const std::size_t half = paths.size() / 2;
  std::thread other(query, half, paths.size());
  query(0, half);
  other.join();
  return statuses;
}

void FontListing::list_ahead() {
  bool relisted = false;
  (void)current(relisted);
  listed_ahead_ = true;
  // The thread that reads the cache file meanwhile has the other core.
  statuses_ahead_ = file_statuses(paths_, false);
}

std::vector<std::optional<base::FileStamp>> FontListing::take_statuses_ahead() {
  return std::exchange(statuses_ahead_, {});
}

const std::vector<std::string>& FontListing::current(bool& relisted) {
  if (listed_ahead_) {
    listed_ahead_ = false;
    relisted = true;
    return paths_;
  }
  statuses_ahead_.clear();
  relisted = !kept_ || !font_folders::FontFilesUnchangedSince(generation_);
  if (relisted) {
    if (auto listing = font_folders::ListFontFiles()) {
      paths_ = std::move(listing->paths);
      generation_ = listing->generation;
    } else {
      paths_ = get_font_paths();
    }
    kept_ = true;
  }
  return paths_;
}

}  // namespace font_lib

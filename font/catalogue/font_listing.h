// The font files that the system lists, kept between updates of the catalogue and listed again
// only when they may have changed. Whether a listed file itself changed is not its business: the
// catalogue queries every file's status on every update (at a start, the listing's thread queries
// them for it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_stamp.h"

namespace font_lib {

class FontListing {
 public:
  // The paths as `get_font_paths` gives them (ascending by bytes, each once). `relisted` tells
  // whether they were listed again by this call rather than kept from an earlier one.
  const std::vector<std::string>& current(bool& relisted);

  // Lists now, so that the next `current` takes this listing as a fresh one without listing
  // again, and queries the status of every file listed: the start does both on another thread
  // while it reads the cache file.
  void list_ahead();

  // The statuses list_ahead queried, one for each path of the listing it took, and only once;
  // empty when there are none to take, and the caller queries them itself.
  [[nodiscard]] std::vector<std::optional<base::FileStamp>> take_statuses_ahead();

 private:
  std::vector<std::string> paths_;
  std::vector<std::optional<base::FileStamp>> statuses_ahead_;
  bool listed_ahead_ = false;
  // Which listing of the font folders `paths_` is, where the platform has one.
  std::uint64_t generation_ = 0;
  bool kept_ = false;
};

// The status of every path, on two threads for long lists when `share` is set: the queries are the
// floor of an update that finds nothing changed.
[[nodiscard]] std::vector<std::optional<base::FileStamp>> file_statuses(
    const std::vector<std::string>& paths, bool share = true);

}  // namespace font_lib

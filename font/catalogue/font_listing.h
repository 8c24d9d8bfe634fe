// The font files that the system lists, kept between updates of the catalogue and listed again
// only when they may have changed. Whether a listed file itself changed is not its business: the
// catalogue queries every file's status on every update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace font_lib {

class FontListing {
 public:
  // The paths as `get_font_paths` gives them (ascending by bytes, each once). `relisted` tells
  // whether they were listed again by this call rather than kept from an earlier one.
  const std::vector<std::string>& current(bool& relisted);

  // Lists now, so that the next `current` takes this listing as a fresh one without listing
  // again: the start lists the folders on another thread while it reads the cache file.
  void list_ahead();

 private:
  std::vector<std::string> paths_;
  bool listed_ahead_ = false;
  // Which listing of the font folders `paths_` is, where the platform has one.
  std::uint64_t generation_ = 0;
  bool kept_ = false;
};

}  // namespace font_lib

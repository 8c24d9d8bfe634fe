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

 private:
  std::vector<std::string> paths_;
  // Which listing of the font folders `paths_` is, where the platform has one.
  std::uint64_t generation_ = 0;
  bool kept_ = false;
};

}  // namespace font_lib

// Just enough PNG decoding for the raster comparison: 8-bit, non-interlaced grey, grey with
// alpha, RGB and RGBA images, as rsvg-convert and hb-view write them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace text_tools_test {

// Coverage of each pixel, 0 (background) to 1 (full ink): dark and opaque is ink, so a
// transparent background and a white one both count as empty.
struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<float> ink;  // row by row
  [[nodiscard]] float at(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)]; }
};

[[nodiscard]] std::optional<InkImage> ReadPngInk(const std::string& path);

}  // namespace text_tools_test

// The parsing code's own records, filled by the FreeType and CoreText readers and converted into
// the catalogue's records (font.h) at the boundary. Texts here are byte strings: nothing promises
// an encoding until get_font_from_bindings_font checks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parsing/font.h"

namespace bindings {

// More records than this from one file (faces and named instances together) make it a file the
// catalogue leaves out (font_limits.h). The readers stop at one past it, before opening any
// further face or instance, so a file that declares thousands of them costs no more than that.
inline constexpr std::size_t kMaxRecordsPerFile = 2000;

struct FontVariationAxis {
  std::string tag;
  std::string name;
  double value = 0;
  double min = 0;
  double max = 0;
  double default_value = 0;
  bool hidden = false;
};

struct Font {
  std::string path;
  std::string postscript;
  std::string family;
  std::string style;
  std::int32_t weight = 400;
  std::int32_t stretch = 5;
  bool italic = false;
  std::vector<FontVariationAxis> variation_axes;
};

}  // namespace bindings

namespace font_lib {

// Fills `target` from `source` and returns true; returns false, leaving `target` as it was and
// writing one line to standard error, when a text of `source` is not UTF-8. Weight and width
// class keep their low 16 and 8 bits; the axis numbers go to the nearest float.
[[nodiscard]] bool get_font_from_bindings_font(const bindings::Font& source, Font& target);

}  // namespace font_lib

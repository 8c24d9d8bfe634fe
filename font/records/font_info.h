// The catalogue's records: one face of one font file, its variation axes, and the map that
// groups faces by file. Field order is the order of the keys in every JSON text we write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace font_lib {

struct FontVariationAxisInfo {
  std::string tag;
  std::string name;
  float value = 0;
  float min = 0;
  float max = 0;
  float default_value = 0;  // JSON key "default"
  bool hidden = false;

  friend bool operator==(const FontVariationAxisInfo&, const FontVariationAxisInfo&) = default;
};

struct FontInfo {
  std::string family;
  std::string style;
  std::string postscript;
  std::uint16_t weight = 400;
  std::uint8_t stretch = 5;
  bool italic = false;
  // Absent for a face without axes; a present empty list survives a round trip as [].
  std::optional<std::vector<FontVariationAxisInfo>> variation_axes;  // JSON key "variationAxes"
  // Inode change time in whole seconds since 1970 (not the content modification time).
  std::int64_t modified_at = 0;
  bool user_installed = false;

  friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

// Font file path, exactly as enumerated, to its faces in the order they were read. Iteration
// order is unspecified and nothing may depend on it.
using FontMap = std::unordered_map<std::string, std::vector<FontInfo>>;

}  // namespace font_lib

// The narrow door between the font catalogue and the font-file code: the two records the
// catalogue receives and the operations it calls. Everything behind it (FreeType, the CoreText
// path) stays in font/parsing/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace font_lib {

struct FontVariationAxis {
  std::string tag;   // four characters, e.g. "wght"
  std::string name;  // as the font file gives it
  float value = 0;   // this face's (named instance's) coordinate
  float min = 0;
  float max = 0;
  float default_value = 0;
  bool hidden = false;

  // Numbers first, as floats (so NaN never compares equal), then the flag and the texts.
  friend bool operator==(const FontVariationAxis& a, const FontVariationAxis& b) noexcept {
    return a.value == b.value && a.min == b.min && a.max == b.max &&
           a.default_value == b.default_value && a.hidden == b.hidden && a.tag == b.tag &&
           a.name == b.name;
  }
};

// One face, or one named instance of a variable face, of one font file. Texts are UTF-8.
struct Font {
  std::string path;
  std::string postscript;
  std::string family;
  std::string style;
  std::uint16_t weight = 400;
  std::uint8_t stretch = 5;
  bool italic = false;
  std::vector<FontVariationAxis> variation_axes;
};

// Paths of every font file the system knows, ascending by bytes, each once.
[[nodiscard]] std::vector<std::string> get_font_paths();

// One record per face and per named instance of the file at `path`, in face order. Never throws;
// a file nothing can read gives an empty list.
[[nodiscard]] std::vector<Font> get_font(const std::string& path);

}  // namespace font_lib

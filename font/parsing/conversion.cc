#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "parsing/axis_values.h"
#include "parsing/bindings.h"

namespace font_lib {
namespace {

// Offset of the first byte that breaks strict UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF), or nothing when the whole text is valid.
std::optional<std::size_t> FirstInvalidUtf8Byte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which rule out the bad forms
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k >= text.size()) return i;
      const auto next = static_cast<unsigned char>(text[i + k]);
      const unsigned char minimum = k == 1 ? low : 0x80;
      const unsigned char maximum = k == 1 ? high : 0xBF;
      if (next < minimum || next > maximum) return i;
    }
    i += length;
  }
  return std::nullopt;
}

class Converter {
 public:
  explicit Converter(const bindings::Font& source) : source_(source) {}

  // Copies `text` into `out`, or records the first failure and returns false.
  bool Copy(const char* field, const std::string& text, std::string& out) {
    if (const auto offset = FirstInvalidUtf8Byte(text)) {
      failure_ = std::string(field) + " is not valid UTF-8 (byte " + std::to_string(*offset) + ")";
      return false;
    }
    out = text;
    return true;
  }

  void Report() const {
    // One write, so that lines from parallel parsers do not interleave.
    const std::string line =
        "[fonts] error processing metadata of font " + source_.path + ": " + failure_ + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }

 private:
  const bindings::Font& source_;
  std::string failure_;
};

}  // namespace

bool get_font_from_bindings_font(const bindings::Font& source, Font& target) {
  Converter converter(source);
  Font font;
  bool ok = converter.Copy("path", source.path, font.path) &&
            converter.Copy("postscript name", source.postscript, font.postscript) &&
            converter.Copy("family", source.family, font.family) &&
            converter.Copy("style", source.style, font.style);
  // The catalogue's fields are narrower; the low bits are kept, as a cast would.
  font.weight = static_cast<std::uint16_t>(source.weight);
  font.stretch = static_cast<std::uint8_t>(source.stretch);
  font.italic = source.italic;
  for (const bindings::FontVariationAxis& axis : source.variation_axes) {
    if (!ok) break;
    FontVariationAxis& out = font.variation_axes.emplace_back();
    ok = converter.Copy("axis tag", axis.tag, out.tag) &&
         converter.Copy("axis name", axis.name, out.name);
    out.value = bindings::RoundToFloat(axis.value);
    out.min = bindings::RoundToFloat(axis.min);
    out.max = bindings::RoundToFloat(axis.max);
    out.default_value = bindings::RoundToFloat(axis.default_value);
    out.hidden = axis.hidden;
  }
  if (!ok) {
    converter.Report();
    return false;
  }
  target = std::move(font);
  return true;
}

}  // namespace font_lib

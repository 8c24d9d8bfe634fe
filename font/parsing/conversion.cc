/*
 * Converts a parser record into a catalogue record. A Converter copies each text field only after
 * a UTF-8 check and keeps the first failure message, while the numbers are narrowed. On any
 * failure it writes one error line and leaves the target untouched.
 */
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/narrow_to_float.h"
#include "base/utf8.h"
#include "parsing/axis_values.h"
#include "parsing/bindings.h"

namespace font_lib {
namespace {

class Converter {
 public:
  explicit Converter(const bindings::Font& source) : source_(source) {}

  // Copies `text` into `out`, or records the first failure and returns false.
  bool Copy(const char* field, const std::string& text, std::string& out) {
    // A later failure cannot overwrite this message, because the && chains in
    // get_font_from_bindings_font stop calling Copy once one call returns false.
    if (const auto offset = base::first_invalid_utf8_byte(text)) {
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
  // Building into a local record is what leaves target unchanged on failure; only full success
  // moves it in.
  Font font;
  bool ok = converter.Copy("path", source.path, font.path) &&
            converter.Copy("postscript name", source.postscript, font.postscript) &&
            converter.Copy("family", source.family, font.family) &&
            converter.Copy("style", source.style, font.style);
  // The catalogue's fields are narrower; the low bits are kept, as a cast would.
  font.weight = static_cast<std::uint16_t>(source.weight);
  // For example, a stretch of 261 becomes 5 and a weight of 70000 becomes 4464.
  font.stretch = static_cast<std::uint8_t>(source.stretch);
  font.italic = source.italic;
  for (const bindings::FontVariationAxis& axis : source.variation_axes) {
    // The loop stops at the first failed text; the partly filled axis stays in the local record,
    // which is then discarded.
    if (!ok) break;
    FontVariationAxis& out = font.variation_axes.emplace_back();
    ok = converter.Copy("axis tag", axis.tag, out.tag) &&
         converter.Copy("axis name", axis.name, out.name);
    out.value = base::narrow_to_float(axis.value);
    out.min = base::narrow_to_float(axis.min);
    out.max = base::narrow_to_float(axis.max);
    out.default_value = base::narrow_to_float(axis.default_value);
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

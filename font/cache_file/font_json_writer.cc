#include "cache_file/font_json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace font_lib {

namespace {

// Rough byte counts per record, only to size the buffer once for typical catalogues.
constexpr std::size_t FACE_BYTES_HINT = 320;
constexpr std::size_t AXIS_BYTES_HINT = 200;

class Writer {
 public:
  explicit Writer(std::size_t capacity) { out_.reserve(capacity); }

  std::string take() && { return std::move(out_); }

  void raw(std::string_view text) { out_ += text; }

  // New line and indent of the given nesting level.
  void line(int level) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(level) * 2, ' ');
  }

  void key(std::string_view name, int level, bool first) {
    if (!first) out_ += ',';
    line(level);
    string(name);
    out_ += ": ";
  }

  void string(std::string_view text) {
    out_ += '"';
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const std::string_view escape = escape_for(byte);
      if (escape.empty() && byte >= 0x20) continue;
      out_.append(text, run_start, i - run_start);
      run_start = i + 1;
      if (!escape.empty()) {
        out_ += escape;
      } else {
        constexpr std::string_view digits = "0123456789abcdef";
        out_ += "\\u00";
        out_ += digits[byte >> 4U];
        out_ += digits[byte & 0xFU];
      }
    }
    out_.append(text, run_start, text.size() - run_start);
    out_ += '"';
  }

  template <class Integer>
  void integer(Integer value) {
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_.append(buffer.data(), result.ptr);
  }

  void boolean(bool value) { out_ += value ? "true" : "false"; }

  void floating(float value);

 private:
  static std::string_view escape_for(unsigned char byte) {
    switch (byte) {
      case '"': return "\\\"";
      case '\\': return "\\\\";
      case '\b': return "\\b";
      case '\t': return "\\t";
      case '\n': return "\\n";
      case '\f': return "\\f";
      case '\r': return "\\r";
      default: return {};
    }
  }

  std::string out_;
};

// Shortest digits that read back as the same float, laid out as Ryu's f32 printer does: plain
// decimal notation for magnitudes from 1e-6 up to below 1e13, otherwise d.ddde±x; a fraction
// or an exponent is always present, so 400 becomes 400.0.
void Writer::floating(float value) {
  if (!std::isfinite(value)) {
    raw("null");
    return;
  }
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific);
  const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  // text is [-]d[.ddd]e±xx
  std::string_view mantissa = text.substr(0, text.find('e'));
  int exponent = 0;
  const std::string_view exponent_text = text.substr(mantissa.size() + 1);
  std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                  exponent_text.data() + exponent_text.size(), exponent);
  if (mantissa.front() == '-') {
    out_ += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  if (digits == "0") {
    out_ += "0.0";
  } else if (point >= length && point <= 13) {
    out_ += digits;
    out_.append(static_cast<std::size_t>(point - length), '0');
    out_ += ".0";
  } else if (point > 0 && point <= 13) {
    out_.append(digits, 0, static_cast<std::size_t>(point));
    out_ += '.';
    out_.append(digits, static_cast<std::size_t>(point));
  } else if (point > -6 && point <= 0) {
    out_ += "0.";
    out_.append(static_cast<std::size_t>(-point), '0');
    out_ += digits;
  } else {
    out_ += digits.front();
    if (length > 1) {
      out_ += '.';
      out_.append(digits, 1);
    }
    out_ += 'e';
    integer(point - 1);
  }
}

void write_axis(Writer& w, const FontVariationAxisInfo& axis, int level) {
  w.raw("{");
  w.key("tag", level + 1, true);
  w.string(axis.tag);
  w.key("name", level + 1, false);
  w.string(axis.name);
  w.key("value", level + 1, false);
  w.floating(axis.value);
  w.key("min", level + 1, false);
  w.floating(axis.min);
  w.key("max", level + 1, false);
  w.floating(axis.max);
  w.key("default", level + 1, false);
  w.floating(axis.default_value);
  w.key("hidden", level + 1, false);
  w.boolean(axis.hidden);
  w.line(level);
  w.raw("}");
}

void write_face(Writer& w, const FontInfo& face, int level) {
  w.raw("{");
  w.key("family", level + 1, true);
  w.string(face.family);
  w.key("style", level + 1, false);
  w.string(face.style);
  w.key("postscript", level + 1, false);
  w.string(face.postscript);
  w.key("weight", level + 1, false);
  w.integer(face.weight);
  w.key("stretch", level + 1, false);
  w.integer(face.stretch);
  w.key("italic", level + 1, false);
  w.boolean(face.italic);
  if (face.variation_axes) {
    w.key("variationAxes", level + 1, false);
    if (face.variation_axes->empty()) {
      w.raw("[]");
    } else {
      w.raw("[");
      bool first = true;
      for (const auto& axis : *face.variation_axes) {
        if (!first) w.raw(",");
        first = false;
        w.line(level + 2);
        write_axis(w, axis, level + 2);
      }
      w.line(level + 1);
      w.raw("]");
    }
  }
  w.key("modified_at", level + 1, false);
  w.integer(face.modified_at);
  w.key("user_installed", level + 1, false);
  w.boolean(face.user_installed);
  w.line(level);
  w.raw("}");
}

void write_font_map(Writer& w, const FontMap& fonts, int level) {
  if (fonts.empty()) {
    w.raw("{}");
    return;
  }
  w.raw("{");
  bool first = true;
  for (const auto& [path, faces] : fonts) {
    w.key(path, level + 1, first);
    first = false;
    if (faces.empty()) {
      w.raw("[]");
      continue;
    }
    w.raw("[");
    bool first_face = true;
    for (const auto& face : faces) {
      if (!first_face) w.raw(",");
      first_face = false;
      w.line(level + 2);
      write_face(w, face, level + 2);
    }
    w.line(level + 1);
    w.raw("]");
  }
  w.line(level);
  w.raw("}");
}

std::size_t size_hint(const FontMap& fonts) {
  std::size_t bytes = 16;
  for (const auto& [path, faces] : fonts) {
    bytes += path.size() + 16;
    for (const auto& face : faces) {
      bytes += FACE_BYTES_HINT + face.family.size() + face.style.size() + face.postscript.size();
      if (face.variation_axes) bytes += face.variation_axes->size() * AXIS_BYTES_HINT;
    }
  }
  return bytes;
}

}  // namespace

std::string write_font_map_json(const FontMap& fonts) {
  Writer w(size_hint(fonts));
  write_font_map(w, fonts, 0);
  return std::move(w).take();
}

std::optional<std::string> write_cache_json(const Cache& cache) {
  std::size_t hint = size_hint(cache.fonts) + 256;
  for (const auto& [path, when] : cache.fonts_cached_at) hint += path.size() + 96;
  if (cache.modified_fonts) hint += size_hint(*cache.modified_fonts);
  Writer w(hint);
  w.raw("{");
  w.key("fonts", 1, true);
  write_font_map(w, cache.fonts, 1);
  w.key("fonts_cached_at", 1, false);
  if (cache.fonts_cached_at.empty()) {
    w.raw("{}");
  } else {
    w.raw("{");
    bool first = true;
    for (const auto& [path, when] : cache.fonts_cached_at) {
      if (when.secs < 0) return std::nullopt;
      w.key(path, 2, first);
      first = false;
      w.raw("{");
      w.key("secs_since_epoch", 3, true);
      w.integer(static_cast<std::uint64_t>(when.secs));
      w.key("nanos_since_epoch", 3, false);
      w.integer(when.nanos);
      w.line(2);
      w.raw("}");
    }
    w.line(1);
    w.raw("}");
  }
  w.key("version", 1, false);
  w.integer(cache.version);
  w.key("modified_at", 1, false);
  if (cache.modified_at) {
    w.integer(*cache.modified_at);
  } else {
    w.raw("null");
  }
  w.key("modified_fonts", 1, false);
  if (cache.modified_fonts) {
    write_font_map(w, *cache.modified_fonts, 1);
  } else {
    w.raw("null");
  }
  w.line(0);
  w.raw("}");
  return std::move(w).take();
}

std::string write_text_list_json(const std::vector<std::string>& texts) {
  if (texts.empty()) return "[]";
  std::size_t hint = 4;
  for (const auto& text : texts) hint += text.size() + 8;
  Writer w(hint);
  w.raw("[");
  bool first = true;
  for (const auto& text : texts) {
    if (!first) w.raw(",");
    first = false;
    w.line(1);
    w.string(text);
  }
  w.line(0);
  w.raw("]");
  return std::move(w).take();
}

}  // namespace font_lib

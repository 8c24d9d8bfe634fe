#include "cache_file/font_json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/text.h"
#include "cache_file/font_json_keys.h"

namespace font_lib {

namespace {

// Rough byte counts per record, only to size the buffer once for typical catalogues.
constexpr std::size_t kFaceBytesHint = 320;
constexpr std::size_t kAxisBytesHint = 200;

// Writes values into objects and arrays, keeping the indent and the commas: a key or an item
// goes on a line of its own, one level deeper than its container, and a container's closing
// bracket goes on a line at the container's level; an empty container stays "{}" or "[]".
class Writer {
 public:
  explicit Writer(std::size_t capacity) { out_.reserve(capacity); }

  std::string take() && { return std::move(out_); }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // The next member of the open object; its value follows.
  void key(std::string_view name) {
    next();
    string(name);
    out_ += ": ";
  }

  // The next element of the open array; its value follows.
  void item() { next(); }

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
        constexpr std::string_view kHexDigits = "0123456789abcdef";
        out_ += "\\u00";
        out_ += kHexDigits[byte >> 4U];
        out_ += kHexDigits[byte & 0xFU];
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

  void null() { out_ += "null"; }

  // A value already written out, such as a short row of numbers kept on one line.
  void raw(std::string_view text) { out_ += text; }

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

  void line(std::size_t depth) {
    out_ += '\n';
    out_.append(depth * 2, ' ');
  }

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    empty_ = true;
  }

  void next() {
    if (!empty_) out_ += ',';
    empty_ = false;
    line(depth_);
  }

  // The container's parent holds at least this container, so it is not empty afterwards.
  void close(char bracket) {
    --depth_;
    if (!empty_) line(depth_);
    out_ += bracket;
    empty_ = false;
  }

  std::string out_;
  std::size_t depth_ = 0;
  bool empty_ = true;  // nothing yet in the innermost open container
};

// Shortest digits that read back as the same float, laid out as Ryu's f32 printer does: plain
// decimal notation for magnitudes from 1e-6 up to below 1e13, otherwise d.ddde±x; a fraction
// or an exponent is always present, so 400 becomes 400.0.
void Writer::floating(float value) {
  if (!std::isfinite(value)) {
    null();
    return;
  }
  const base::ShortestDigits shortest = base::shortest_digits(value);
  const std::string& digits = shortest.digits;
  if (shortest.negative) out_ += '-';
  const int length = static_cast<int>(digits.size());
  const int point = shortest.point;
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

void write_value(Writer& w, const std::string& text) { w.string(text); }
void write_value(Writer& w, float number) { w.floating(number); }
void write_value(Writer& w, bool flag) { w.boolean(flag); }
template <class Integer>
requires std::is_integral_v<Integer>
void write_value(Writer& w, Integer number) { w.integer(number); }
void write_value(Writer& w, const std::vector<FontVariationAxisInfo>& axes);

template <class Value>
void write_member(Writer& w, std::string_view key, const Value& value) {
  w.key(key);
  write_value(w, value);
}

// An absent optional member is left out, as the reader expects, not written as null.
template <class Value>
void write_member(Writer& w, std::string_view key, const std::optional<Value>& value) {
  if (value) write_member(w, key, *value);
}

// A record with the members `fields` lists (font_json_keys.h), in their order.
template <class Record, class... Value>
void write_fields(Writer& w, const Record& record,
                  const std::tuple<json_key::Field<Record, Value>...>& fields) {
  w.begin_object();
  std::apply([&](const auto&... field) { (write_member(w, field.key, record.*field.member), ...); },
             fields);
  w.end_object();
}

void write_value(Writer& w, const std::vector<FontVariationAxisInfo>& axes) {
  w.begin_array();
  for (const auto& axis : axes) {
    w.item();
    write_fields(w, axis, json_key::kAxisFields);
  }
  w.end_array();
}

void write_face(Writer& w, const FontInfo& face) { write_fields(w, face, json_key::kFaceFields); }

void write_entry(Writer& w, std::string_view path, const std::vector<FontInfo>& faces) {
  w.key(path);
  w.begin_array();
  for (const auto& face : faces) {
    w.item();
    write_face(w, face);
  }
  w.end_array();
}

void write_font_map(Writer& w, const FontMap& fonts) {
  w.begin_object();
  for (const auto& [path, faces] : fonts) write_entry(w, path, faces);
  w.end_object();
}

// A file's identity and, where the agent failed on it, the agent's: integers on one line (see the
// reader), so that the map costs little more than its paths.
void write_read_from(Writer& w, const ReadFrom& read_from) {
  const auto add = [&](const FileIdentity& identity) {
    w.integer(identity.device);
    w.raw(", ");
    w.integer(identity.inode);
    w.raw(", ");
    w.integer(identity.size);
    w.raw(", ");
    w.integer(identity.changed_secs);
    w.raw(", ");
    w.integer(identity.changed_nanos);
  };
  w.raw("[");
  add(read_from.file);
  if (read_from.failed_agent) {
    w.raw(", ");
    add(*read_from.failed_agent);
  }
  w.raw("]");
}

std::size_t size_hint(const FontMap& fonts) {
  std::size_t bytes = 16;
  for (const auto& [path, faces] : fonts) {
    bytes += path.size() + 16;
    for (const auto& face : faces) {
      bytes += kFaceBytesHint + face.family.size() + face.style.size() + face.postscript.size();
      if (face.variation_axes) bytes += face.variation_axes->size() * kAxisBytesHint;
    }
  }
  return bytes;
}

}  // namespace

std::string write_font_map_json(const FontMap& fonts) {
  Writer w(size_hint(fonts));
  write_font_map(w, fonts);
  return std::move(w).take();
}

std::string json_float_text(float value) {
  Writer w(16);
  w.floating(value);
  return std::move(w).take();
}

std::size_t font_map_entry_json_bytes(std::string_view path, const std::vector<FontInfo>& faces) {
  Writer w(0);
  w.begin_object();
  write_entry(w, path, faces);
  w.end_object();
  // Less the map's own braces and the line break before the closing one; plus the comma that
  // separates it from a neighbour.
  return std::move(w).take().size() - 3 + 1;
}

std::optional<std::string> write_cache_json(const Cache& cache) {
  std::size_t hint = size_hint(cache.fonts) + 256;
  for (const auto& [path, when] : cache.fonts_cached_at) hint += path.size() + 96;
  for (const auto& [path, read_from] : cache.fonts_read_from) hint += path.size() + 72;
  if (cache.modified_fonts) hint += size_hint(*cache.modified_fonts);
  Writer w(hint);
  w.begin_object();
  w.key(json_key::cache::kFonts);
  write_font_map(w, cache.fonts);
  w.key(json_key::cache::kFontsCachedAt);
  w.begin_object();
  for (const auto& [path, when] : cache.fonts_cached_at) {
    if (when.secs < 0) return std::nullopt;
    w.key(path);
    w.begin_object();
    w.key(json_key::time::kSecs);
    w.integer(static_cast<std::uint64_t>(when.secs));
    w.key(json_key::time::kNanos);
    w.integer(when.nanos);
    w.end_object();
  }
  w.end_object();
  w.key(json_key::cache::kVersion);
  w.integer(cache.version);
  w.key(json_key::cache::kModifiedAt);
  if (cache.modified_at) {
    w.integer(*cache.modified_at);
  } else {
    w.null();
  }
  w.key(json_key::cache::kModifiedFonts);
  if (cache.modified_fonts) {
    write_font_map(w, *cache.modified_fonts);
  } else {
    w.null();
  }
  // Only where there is something to say, so that an empty catalogue reads as it always did.
  if (!cache.fonts_read_from.empty()) {
    w.key(json_key::cache::kFontsReadFrom);
    w.begin_object();
    for (const auto& [path, read_from] : cache.fonts_read_from) {
      w.key(path);
      write_read_from(w, read_from);
    }
    w.end_object();
  }
  w.end_object();
  return std::move(w).take();
}

std::string write_text_list_json(const std::vector<std::string>& texts) {
  std::size_t hint = 4;
  for (const auto& text : texts) hint += text.size() + 8;
  Writer w(hint);
  w.begin_array();
  for (const auto& text : texts) {
    w.item();
    w.string(text);
  }
  w.end_array();
  return std::move(w).take();
}

}  // namespace font_lib

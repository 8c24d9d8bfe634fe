// The catalogue's JSON reader, compiled once per simdjson kernel (json_kernel_begin.h); the
// public entry points in font_json_reader_dispatch.cc pick one at run time.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/large_pages.h"
#include "base/narrow_to_float.h"
#include "base/text.h"
#include "cache_file/font_json_keys.h"
#include "cache_file/font_json_reader.h"
#include "cache_file/font_json_reader_kernels.h"
#include "cache_file/font_json_writer.h"
// Last: opens the kernel's target region.
#include "cache_file/json_kernel_begin.h"

namespace font_lib::VEXLO_JSON_KERNEL {

namespace {

namespace od = VEXLO_JSON_ONDEMAND;

// Whether the font map read so far is, up to the order of its paths and its indentation, what the
// writer gives for the map read: then that text can serve as the catalogue's JSON as it stands,
// instead of being written again. Anything the reader would change (an unknown key, a null where
// the writer leaves the key out, another spelling of a number or a text, a path given twice)
// clears it.
struct Canonical {
  bool holds = true;
};

std::string_view trimmed_token(std::string_view token) {
  while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' ||
                            token.back() == '\r')) {
    token.remove_suffix(1);
  }
  return token;
}

// A text the writer would spell the same way: the writer escapes only quotes, backslashes and
// control characters, which JSON does not allow unescaped, so a text without a backslash is
// spelled as the writer spells it.
bool plain_text(std::string_view token) {
  return std::memchr(token.data(), '\\', token.size()) == nullptr;
}

// A field's key, unescaped, and its value; `plain` tells whether the key is spelled without
// escapes, as the writer spells it. Such a key is taken from the document itself rather than
// unescaped into the parser's text buffer: most keys are, and that buffer is as large as the
// document, each page of it first touched by the copy. It ends at the last quote before its value,
// past the colon.
template <class Field>
bool take_field(Field& field, std::string_view& key, od::value& value, bool& plain) {
  od::raw_json_string raw_key;
  if (field.key().get(raw_key) || field.value().get(value)) return false;
  const char* raw = raw_key.raw();
  const char* end = value.raw_json_token().data();
  do {
    --end;
  } while (*end != '"');
  key = std::string_view(raw, static_cast<std::size_t>(end - raw));
  plain = std::memchr(raw, '\\', key.size()) == nullptr;
  return plain || !field.unescaped_key().get(key);
}

bool read_number(od::value value, double& out);

// Nesting beyond this refuses the whole document. The catalogue's own documents need six levels;
// the limit only matters for values behind keys the reader skips, which a damaged cache file or a
// broken agent may nest as deep as it likes.
constexpr std::int32_t kMaxDepth = 1024;

bool skip_scalar(od::value value, od::json_type type) {
  switch (type) {
    case od::json_type::number: {
      double number = 0;
      return read_number(value, number);
    }
    case od::json_type::string: {
      std::string_view text;
      return !value.get_string().get(text);
    }
    case od::json_type::boolean: {
      bool flag = false;
      return !value.get_bool().get(flag);
    }
    case od::json_type::null: {
      bool is_null = false;
      return !value.is_null().get(is_null) && is_null;
    }
    case od::json_type::object:
    case od::json_type::array:
      break;
  }
  return false;
}

// std::in_range for the two kinds of number simdjson reads: the libc++ of the macOS 12 SDK has no
// std::in_range.
template <class Integer>
bool fits(std::uint64_t number) {
  return number <= static_cast<std::uint64_t>(std::numeric_limits<Integer>::max());
}

template <class Integer>
bool fits(std::int64_t number) {
  if (number >= 0) return fits<Integer>(static_cast<std::uint64_t>(number));
  return std::numeric_limits<Integer>::is_signed &&
         number >= static_cast<std::int64_t>(std::numeric_limits<Integer>::min());
}

// One open object or array of a value being skipped, and where its walk stands.
struct OpenContainer {
  bool is_object = false;
  bool started = false;  // an element was taken; the iterator moves past it next
  od::object_iterator field_at, fields_end;
  od::array_iterator element_at, elements_end;
};

// simdjson's On-Demand front end checks only what is read, so every value is read or walked
// through whole: a malformed value behind an unknown key still refuses the file. The walk keeps
// its open containers on a list of its own rather than on the call stack, so no nesting can
// exhaust the stack of whichever thread reads (a worker's is far smaller than the main one's).
bool skip_value(od::value value) {
  std::vector<OpenContainer> open;
  od::value current = value;
  bool pending = true;  // `current` is yet to be walked
  for (;;) {
    if (pending) {
      pending = false;
      od::json_type type{};
      if (current.type().get(type)) return false;
      if (type == od::json_type::object || type == od::json_type::array) {
        if (current.current_depth() > kMaxDepth) return false;
        OpenContainer container;
        container.is_object = type == od::json_type::object;
        if (container.is_object) {
          od::object object;
          if (current.get_object().get(object) || object.begin().get(container.field_at) ||
              object.end().get(container.fields_end)) {
            return false;
          }
        } else {
          od::array array;
          if (current.get_array().get(array) || array.begin().get(container.element_at) ||
              array.end().get(container.elements_end)) {
            return false;
          }
        }
        open.push_back(container);
      } else if (!skip_scalar(current, type)) {
        return false;
      }
    }
    if (open.empty()) return true;
    OpenContainer& top = open.back();
    if (top.is_object) {
      if (top.started) ++top.field_at;
      top.started = true;
      if (!(top.field_at != top.fields_end)) {
        open.pop_back();
        continue;
      }
      // Fields stay in their simdjson_result: a field of a kernel other than the built-in one
      // cannot be constructed empty outside that kernel's code.
      auto field = *top.field_at;
      std::string_view key;
      if (field.unescaped_key().get(key) || field.value().get(current)) return false;
      pending = true;
    } else {
      if (top.started) ++top.element_at;
      top.started = true;
      if (!(top.element_at != top.elements_end)) {
        open.pop_back();
        continue;
      }
      if ((*top.element_at).get(current)) return false;
      pending = true;
    }
  }
}

// Integers take only numbers without fraction or exponent that fit; -0 counts as 0.
template <class Integer>
bool read_integer(od::value value, Integer& out, Canonical* canonical = nullptr) {
  const std::string_view token = value.raw_json_token();
  if (token.empty()) return false;
  if (canonical != nullptr && canonical->holds) {
    // Checked before the value is read, while the token is at hand; a mismatch only costs the
    // shortcut.
    Integer number{};
    if (!read_integer(value, number)) return false;
    std::array<char, 24> spelled{};
    const auto end = std::to_chars(spelled.data(), spelled.data() + spelled.size(), number).ptr;
    canonical->holds = trimmed_token(token) == std::string_view(spelled.data(), static_cast<std::size_t>(end - spelled.data()));
    out = number;
    return true;
  }
  if (token.front() == '-') {
    std::int64_t number = 0;
    if (value.get_int64().get(number) || !fits<Integer>(number)) return false;
    out = static_cast<Integer>(number);
  } else {
    std::uint64_t number = 0;
    if (value.get_uint64().get(number) || !fits<Integer>(number)) return false;
    out = static_cast<Integer>(number);
  }
  return true;
}

// JSON's number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view token) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return i > start;
  };
  if (i < token.size() && token[i] == '-') ++i;
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == token.size();
}

// Any JSON number. One beyond a double's range saturates: to an infinity of its sign when it is
// too large, to a zero of its sign when it is too small. simdjson refuses such numbers, so their
// token is read here.
bool read_number(od::value value, double& out) {
  const std::string_view token = trimmed_token(value.raw_json_token());
  if (!value.get_double().get(out)) return true;
  if (!is_json_number(token)) return false;
  const auto [end, error] = base::from_chars(token.data(), token.data() + token.size(), out);
  if (error == std::errc() && end == token.data() + token.size()) return true;
  if (error != std::errc::result_out_of_range) return false;
  const bool negative = token.front() == '-';
  const std::size_t exponent = token.find_first_of("eE");
  bool tiny = false;
  if (exponent != std::string_view::npos) {
    tiny = exponent + 1 < token.size() && token[exponent + 1] == '-';
  } else {
    // Without an exponent only a long run of zeros after "0." can underflow.
    tiny = token.substr(negative ? 1 : 0).starts_with("0");
  }
  if (tiny) {
    out = negative ? -0.0 : 0.0;
  } else {
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    out = negative ? -kInfinite : kInfinite;
  }
  return true;
}

// A float field takes any JSON number, and null, which is what the writer gives a value that is
// not finite; null reads back as NaN, which the writer again writes as null.
bool read_float(od::value value, float& out, Canonical* canonical = nullptr) {
  const std::string_view token = canonical != nullptr ? value.raw_json_token() : std::string_view();
  bool is_null = false;
  if (value.is_null().get(is_null)) return false;
  if (is_null) {
    out = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  if (canonical != nullptr && canonical->holds) {
    if (!read_float(value, out)) return false;
    canonical->holds = trimmed_token(token) == json_float_text(out);
    return true;
  }
  double number = 0;
  if (!read_number(value, number)) return false;
  out = base::narrow_to_float(number);
  return true;
}

bool read_bool(od::value value, bool& out) { return !value.get_bool().get(out); }

bool read_string(od::value value, std::string& out, Canonical* canonical = nullptr) {
  const std::string_view token = value.raw_json_token();
  const bool plain = plain_text(token);
  if (canonical != nullptr && canonical->holds) canonical->holds = plain;
  std::string_view text;
  if (plain) {
    // As for keys (take_field): a text without escapes is taken where it stands, between the
    // quotes of its token. Taking it as a raw string checks that it is one.
    od::raw_json_string raw;
    if (value.get_raw_json_string().get(raw)) return false;
    const std::string_view quoted = trimmed_token(token);
    text = quoted.substr(1, quoted.size() - 2);
  } else if (value.get_string().get(text)) {
    return false;
  }
  out.assign(text);
  return true;
}

// For the optional members, where null and a missing key both mean absent. Consumes the value
// only when it is null.
bool read_null(od::value value, bool& is_null) { return !value.is_null().get(is_null); }

// One member a record may have: its key in the text, the name the reader switches on, and whether
// a record without it is refused.
template <class Key>
struct Member {
  std::string_view name;
  Key key;
  bool required = true;
};

// Walks a record's members: `on_member(key, value)` for known names, skipping unknown ones,
// refusing a known name given twice or a required one missing. The writer gives the members in
// the order of `members`.
template <class Key, std::size_t N, class OnMember>
bool read_record(od::value value, const std::array<Member<Key>, N>& members, OnMember&& on_member,
                 Canonical* canonical = nullptr) {
  od::object object;
  if (value.get_object().get(object)) return false;
  std::array<bool, N> seen{};
  std::size_t next_in_order = 0;
  std::size_t after_last = 0;
  for (auto field : object) {
    std::string_view name;
    od::value member;
    bool plain = false;
    if (!take_field(field, name, member, plain)) return false;
    // The writer's order first: then the member is the one after the last.
    std::size_t index = after_last;
    if (index >= N || members[index].name != name) {
      index = 0;
      while (index < N && members[index].name != name) ++index;
    }
    after_last = index + 1;
    if (canonical != nullptr && canonical->holds) {
      canonical->holds = index < N && index >= next_in_order && plain;
      next_in_order = index + 1;
    }
    if (index == N) {
      if (!skip_value(member)) return false;
      continue;
    }
    if (seen[index]) return false;
    seen[index] = true;
    if (!on_member(members[index].key, member)) return false;
  }
  for (std::size_t index = 0; index < N; ++index) {
    if (members[index].required && !seen[index]) return false;
  }
  return true;
}

template <class T, class ReadItem>
bool read_list(od::value value, std::vector<T>& out, ReadItem&& read_item) {
  od::array array;
  if (value.get_array().get(array)) return false;
  for (auto element : array) {
    od::value item;
    if (std::move(element).get(item)) return false;
    if (!read_item(item, out.emplace_back())) return false;
  }
  return true;
}

bool read_value(od::value value, std::string& out, Canonical* canonical) {
  return read_string(value, out, canonical);
}
bool read_value(od::value value, float& out, Canonical* canonical) {
  return read_float(value, out, canonical);
}
bool read_value(od::value value, bool& out, Canonical*) { return read_bool(value, out); }
template <class Integer>
requires std::is_integral_v<Integer>
bool read_value(od::value value, Integer& out, Canonical* canonical) {
  return read_integer(value, out, canonical);
}
bool read_value(od::value value, std::optional<std::vector<FontVariationAxisInfo>>& out,
                Canonical* canonical);

// The members a record's field table lists, numbered in the table's order.
template <class... Field>
constexpr auto members_of(const std::tuple<Field...>& fields) {
  return std::apply(
      [](const auto&... field) {
        std::size_t index = 0;
        return std::array<Member<std::size_t>, sizeof...(Field)>{
            Member<std::size_t>{field.key, index++, field.required}...};
      },
      fields);
}

// Reads the member numbered `key` of the table `Fields` into its place in `record`. The numbers
// are constants here, so the fold compiles to the switch a hand-written reader would have.
template <const auto& Fields, class Record, std::size_t... Index>
bool read_field(std::size_t key, od::value member, Record& record, Canonical* canonical,
                std::index_sequence<Index...>) {
  bool read = false;
  (void)((key == Index &&
          (read = read_value(member, record.*std::get<Index>(Fields).member, canonical), true)) ||
         ...);
  return read;
}

// A record whose members `Fields` lists (font_json_keys.h): each known key's value is read into
// the member the table names for it.
template <const auto& Fields, class Record>
bool read_fields(od::value value, Record& record, Canonical* canonical) {
  static constexpr auto kMembers = members_of(Fields);
  return read_record(
      value, kMembers,
      [&](std::size_t key, od::value member) {
        return read_field<Fields>(key, member, record, canonical,
                                  std::make_index_sequence<kMembers.size()>());
      },
      canonical);
}

bool read_value(od::value value, std::optional<std::vector<FontVariationAxisInfo>>& out,
                Canonical* canonical) {
  bool is_null = false;
  if (!read_null(value, is_null)) return false;
  out.reset();
  // The writer leaves the key out rather than give null.
  if (is_null && canonical != nullptr) canonical->holds = false;
  return is_null ||
         read_list(value, out.emplace(), [&](od::value item, FontVariationAxisInfo& axis) {
           return read_fields<json_key::kAxisFields>(item, axis, canonical);
         });
}

bool read_face(od::value value, FontInfo& face, Canonical* canonical) {
  return read_fields<json_key::kFaceFields>(value, face, canonical);
}

// Maps keep the value given last for a key given twice.
template <class T, class ReadValue>
bool read_map(od::value value, std::unordered_map<std::string, T>& out, ReadValue&& read_value,
              Canonical* canonical = nullptr) {
  od::object object;
  if (value.get_object().get(object)) return false;
  for (auto field : object) {
    std::string_view key;
    od::value member;
    bool plain = false;
    if (!take_field(field, key, member, plain)) return false;
    if (canonical != nullptr && canonical->holds) canonical->holds = plain;
    T item{};
    if (!read_value(member, item)) return false;
    const bool first = out.insert_or_assign(std::string(key), std::move(item)).second;
    if (!first && canonical != nullptr) canonical->holds = false;
  }
  return true;
}

bool read_faces(od::value value, std::vector<FontInfo>& faces, Canonical* canonical) {
  return read_list(value, faces,
                   [&](od::value item, FontInfo& face) { return read_face(item, face, canonical); });
}

bool read_font_map(od::value value, FontMap& fonts, Canonical* canonical = nullptr) {
  return read_map(
      value, fonts,
      [&](od::value item, std::vector<FontInfo>& faces) { return read_faces(item, faces, canonical); },
      canonical);
}

enum class TimeKey : std::uint8_t { Secs, Nanos };

constexpr std::array<Member<TimeKey>, 2> kTimeMembers = {{
    {json_key::time::kSecs, TimeKey::Secs},
    {json_key::time::kNanos, TimeKey::Nanos},
}};

bool read_time(od::value value, CacheTime& time) {
  std::uint64_t secs = 0;
  std::uint32_t nanos = 0;
  const bool read = read_record(value, kTimeMembers, [&](TimeKey key, od::value member) {
    return key == TimeKey::Secs ? read_integer(member, secs) : read_integer(member, nanos);
  });
  if (!read) return false;
  // Nanoseconds of a second or more carry into the seconds, as the sum the pair stands for.
  constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;
  if (__builtin_add_overflow(secs, std::uint64_t{nanos / kNanosPerSecond}, &secs) ||
      !fits<std::int64_t>(secs)) {
    return false;
  }
  time = CacheTime(static_cast<std::int64_t>(secs), nanos % kNanosPerSecond);
  return true;
}

// A file's identity is five integers in a row: device, inode, size, and the status-change time's
// seconds and nanoseconds; a file the agent failed on has the agent's five after its own. Kept on
// one line each, so that the map costs little more than its paths.
constexpr std::size_t kIdentityFields = 5;

bool read_identity_field(od::value value, std::size_t index, FileIdentity& identity) {
  switch (index) {
    case 0: return read_integer(value, identity.device);
    case 1: return read_integer(value, identity.inode);
    case 2: return read_integer(value, identity.size);
    case 3: return read_integer(value, identity.changed_secs);
    case 4: return read_integer(value, identity.changed_nanos);
    default: return false;
  }
}

bool read_read_from(od::value value, ReadFrom& read_from) {
  od::array array;
  if (value.get_array().get(array)) return false;
  std::size_t count = 0;
  FileIdentity agent;
  for (auto element : array) {
    od::value item;
    if (std::move(element).get(item)) return false;
    FileIdentity& identity = count < kIdentityFields ? read_from.file : agent;
    if (!read_identity_field(item, count % kIdentityFields, identity) ||
        ++count > 2 * kIdentityFields)
      return false;
  }
  if (count != kIdentityFields && count != 2 * kIdentityFields) return false;
  if (count == 2 * kIdentityFields) read_from.failed_agent = agent;
  return true;
}

enum class CacheKey : std::uint8_t { Fonts, FontsCachedAt, Version, ModifiedAt, ModifiedFonts, ReadFrom };

constexpr std::array<Member<CacheKey>, 6> kCacheMembers = {{
    {json_key::cache::kFonts, CacheKey::Fonts},
    {json_key::cache::kFontsCachedAt, CacheKey::FontsCachedAt},
    {json_key::cache::kVersion, CacheKey::Version},
    {json_key::cache::kModifiedAt, CacheKey::ModifiedAt, false},
    {json_key::cache::kModifiedFonts, CacheKey::ModifiedFonts, false},
    {json_key::cache::kFontsReadFrom, CacheKey::ReadFrom, false},
}};

// Moves `text`, a member's value as it stands one level in, to the start of `buffer`, which holds
// it, one indent step to the left: its new size, or nothing when a line of it is not indented as
// the writer indents it (`buffer` is then of no further use). JSON allows no line break inside a
// text, so every one is the writer's. Each line moves left or stays, so nothing is overwritten
// before it is moved.
std::optional<std::size_t> outdent_to_front(char* buffer, std::string_view text) {
  char* to = buffer;
  const char* from = text.data();
  const char* const end = from + text.size();
  for (;;) {
    const auto* line_end = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    const char* moved_to = line_end == nullptr ? end : line_end + 1;
    std::memmove(to, from, static_cast<std::size_t>(moved_to - from));
    to += moved_to - from;
    from = moved_to;
    if (line_end == nullptr) break;
    if (end - from < 2 || from[0] != ' ' || from[1] != ' ') return std::nullopt;
    from += 2;
  }
  return static_cast<std::size_t>(to - buffer);
}

// `fonts_text`, when given, receives the text of the font map read, as the document holds it,
// where it is just the writer's text of that map one level in.
bool read_cache(od::value value, Cache& cache, od::document& document,
                std::string_view* fonts_text) {
  return read_record(value, kCacheMembers, [&](CacheKey key, od::value member) {
    bool is_null = false;
    switch (key) {
      case CacheKey::Fonts: {
        if (fonts_text == nullptr) return read_font_map(member, cache.fonts);
        const char* start = member.raw_json_token().data();
        Canonical canonical;
        if (!read_font_map(member, cache.fonts, &canonical)) return false;
        const char* end = nullptr;
        if (canonical.holds && !document.current_location().get(end) && end > start) {
          *fonts_text =
              trimmed_token(std::string_view(start, static_cast<std::size_t>(end - start)));
        }
        return true;
      }
      // The writer gives the stamps and identities after the map, one for each of its paths as a
      // rule: their tables are sized once rather than grown step by step.
      case CacheKey::FontsCachedAt:
        cache.fonts_cached_at.reserve(cache.fonts.size());
        return read_map(member, cache.fonts_cached_at, read_time);
      case CacheKey::Version: return read_integer(member, cache.version);
      case CacheKey::ModifiedAt:
        if (!read_null(member, is_null)) return false;
        cache.modified_at.reset();
        return is_null || read_integer(member, cache.modified_at.emplace());
      case CacheKey::ModifiedFonts:
        if (!read_null(member, is_null)) return false;
        cache.modified_fonts.reset();
        return is_null || read_font_map(member, cache.modified_fonts.emplace());
      case CacheKey::ReadFrom:
        if (!read_null(member, is_null)) return false;
        if (is_null) return true;
        cache.fonts_read_from.reserve(cache.fonts.size());
        return read_map(member, cache.fonts_read_from, read_read_from);
    }
    return false;
  });
}

// Runs `read_root` on the document's single value and insists that only white space follows.
template <class T, class ReadRoot>
std::optional<T> read_document(simdjson::padded_string_view padded, ReadRoot&& read_root) {
  // Room above our own limit: the walk looks at a container's depth only once it stands on it, and
  // simdjson's checked builds stop at an assertion on reaching their own limit.
  od::parser parser;
  od::document document;
  if (parser.allocate(padded.length(), kMaxDepth + 2) || parser.iterate(padded).get(document)) {
    return std::nullopt;
  }
  od::value root;
  if (document.get_value().get(root)) return std::nullopt;
  T result{};
  if (!read_root(root, result, document)) return std::nullopt;
  if (document.current_location().error() != simdjson::OUT_OF_BOUNDS) return std::nullopt;
  return result;
}

}  // namespace

std::optional<Cache> read_cache_json_in_place(std::span<char> buffer, std::size_t size,
                                              std::string* fonts_json) {
  if (fonts_json != nullptr) fonts_json->clear();
  if (buffer.size() < size || buffer.size() - size < kJsonReadPadding) return std::nullopt;
  // simdjson's own padded strings hold zeros past the end, and so does this buffer.
  std::memset(buffer.data() + size, 0, kJsonReadPadding);
  std::string_view fonts_text;
  auto cache = read_document<Cache>(
      simdjson::padded_string_view(buffer.data(), size, buffer.size()),
      [&](od::value root, Cache& out, od::document& document) {
        return read_cache(root, out, document, fonts_json != nullptr ? &fonts_text : nullptr);
      });
  // Once the whole document is read, its buffer is free to lay the map's text out. The text is
  // then copied to a buffer of its own size: the document's buffer is nearly twice as large (the
  // stamps and identities follow the map), and the text lives as long as the catalogue.
  if (cache && !fonts_text.empty()) {
    if (const auto length = outdent_to_front(buffer.data(), fonts_text)) {
      fonts_json->reserve(*length);
      base::advise_large_pages(fonts_json->data(), *length);
      fonts_json->assign(buffer.data(), *length);
    }
  }
  return cache;
}

std::optional<FontMap> read_font_map_json(std::string_view text) {
  return read_document<FontMap>(
      simdjson::padded_string(text),
      [](od::value root, FontMap& fonts, od::document&) { return read_font_map(root, fonts); });
}

std::optional<std::vector<std::string>> read_text_list_json(std::string_view text) {
  return read_document<std::vector<std::string>>(
      simdjson::padded_string(text),
      [](od::value root, std::vector<std::string>& texts, od::document&) {
        return read_list(root, texts, [](od::value item, std::string& out) { return read_string(item, out); });
      });
}

}  // namespace font_lib::VEXLO_JSON_KERNEL

#include "cache_file/json_kernel_end.h"

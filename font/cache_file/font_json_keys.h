// The JSON form of the catalogue's records, the one table that the writer and the reader both
// walk: a member is named here once, with its key and where its value lives, so that a field added
// to a record is one row here. The keys keep the forms the files have always had, "variationAxes"
// among the underscored ones.
#pragma once

#include <string_view>
#include <tuple>

#include "font_info.h"

namespace font_lib::json_key {

// One member of a record: its key, its place in the record, and whether a record without it is
// refused. An optional member is left out when absent, never written as null.
template <class Record, class Value>
struct Field {
  std::string_view key;
  Value Record::*member;
  bool required = true;
};

template <class Record, class Value>
constexpr Field<Record, Value> field(std::string_view key, Value Record::*member,
                                     bool required = true) {
  return {key, member, required};
}

// FontVariationAxisInfo, in the order the writer gives its members.
inline constexpr std::tuple kAxisFields{
    field("tag", &FontVariationAxisInfo::tag),
    field("name", &FontVariationAxisInfo::name),
    field("value", &FontVariationAxisInfo::value),
    field("min", &FontVariationAxisInfo::min),
    field("max", &FontVariationAxisInfo::max),
    field("default", &FontVariationAxisInfo::default_value),
    field("hidden", &FontVariationAxisInfo::hidden),
};

// FontInfo, in the order the writer gives its members.
inline constexpr std::tuple kFaceFields{
    field("family", &FontInfo::family),
    field("style", &FontInfo::style),
    field("postscript", &FontInfo::postscript),
    field("weight", &FontInfo::weight),
    field("stretch", &FontInfo::stretch),
    field("italic", &FontInfo::italic),
    field("variationAxes", &FontInfo::variation_axes, false),
    field("modified_at", &FontInfo::modified_at),
    field("user_installed", &FontInfo::user_installed),
};

// A point in time of `fonts_cached_at`.
namespace time {
inline constexpr std::string_view kSecs = "secs_since_epoch";
inline constexpr std::string_view kNanos = "nanos_since_epoch";
}  // namespace time

// Cache, in field order.
namespace cache {
inline constexpr std::string_view kFonts = "fonts";
inline constexpr std::string_view kFontsCachedAt = "fonts_cached_at";
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kModifiedAt = "modified_at";
inline constexpr std::string_view kModifiedFonts = "modified_fonts";
inline constexpr std::string_view kFontsReadFrom = "fonts_read_from";
}  // namespace cache

}  // namespace font_lib::json_key

// The JSON keys of the catalogue's records, the one table that the writer and the reader both
// use: a key is spelled here once, so that a field added to a record is named in one place. The
// keys keep the forms the files have always had, "variationAxes" among the underscored ones.
#pragma once

#include <string_view>

namespace font_lib::json_key {

// FontVariationAxisInfo, in field order.
namespace axis {
inline constexpr std::string_view TAG = "tag";
inline constexpr std::string_view NAME = "name";
inline constexpr std::string_view VALUE = "value";
inline constexpr std::string_view MIN = "min";
inline constexpr std::string_view MAX = "max";
inline constexpr std::string_view DEFAULT = "default";
inline constexpr std::string_view HIDDEN = "hidden";
}  // namespace axis

// FontInfo, in field order.
namespace face {
inline constexpr std::string_view FAMILY = "family";
inline constexpr std::string_view STYLE = "style";
inline constexpr std::string_view POSTSCRIPT = "postscript";
inline constexpr std::string_view WEIGHT = "weight";
inline constexpr std::string_view STRETCH = "stretch";
inline constexpr std::string_view ITALIC = "italic";
inline constexpr std::string_view VARIATION_AXES = "variationAxes";
inline constexpr std::string_view MODIFIED_AT = "modified_at";
inline constexpr std::string_view USER_INSTALLED = "user_installed";
}  // namespace face

// A point in time of `fonts_cached_at`.
namespace time {
inline constexpr std::string_view SECS = "secs_since_epoch";
inline constexpr std::string_view NANOS = "nanos_since_epoch";
}  // namespace time

// Cache, in field order.
namespace cache {
inline constexpr std::string_view FONTS = "fonts";
inline constexpr std::string_view FONTS_CACHED_AT = "fonts_cached_at";
inline constexpr std::string_view VERSION = "version";
inline constexpr std::string_view MODIFIED_AT = "modified_at";
inline constexpr std::string_view MODIFIED_FONTS = "modified_fonts";
inline constexpr std::string_view FONTS_READ_FROM = "fonts_read_from";
}  // namespace cache

}  // namespace font_lib::json_key

// The JSON keys of the catalogue's records, the one table that the writer and the reader both
// use: a key is spelled here once, so that a field added to a record is named in one place. The
// keys keep the forms the files have always had, "variationAxes" among the underscored ones.
#pragma once

#include <string_view>

namespace font_lib::json_key {

// FontVariationAxisInfo, in field order.
namespace axis {
inline constexpr std::string_view kTag = "tag";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kMin = "min";
inline constexpr std::string_view kMax = "max";
inline constexpr std::string_view kDefault = "default";
inline constexpr std::string_view kHidden = "hidden";
}  // namespace axis

// FontInfo, in field order.
namespace face {
inline constexpr std::string_view kFamily = "family";
inline constexpr std::string_view kStyle = "style";
inline constexpr std::string_view kPostscript = "postscript";
inline constexpr std::string_view kWeight = "weight";
inline constexpr std::string_view kStretch = "stretch";
inline constexpr std::string_view kItalic = "italic";
inline constexpr std::string_view kVariationAxes = "variationAxes";
inline constexpr std::string_view kModifiedAt = "modified_at";
inline constexpr std::string_view kUserInstalled = "user_installed";
}  // namespace face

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

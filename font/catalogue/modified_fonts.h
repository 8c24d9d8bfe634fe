// Which collected paths count among the modified fonts. Fonts the system downloads on demand
// (its supplemental and asset folders) and one vendor's fonts, which a vendor tool installs and
// refreshes on its own schedule, are kept out: to the user they are not changes.
#pragma once

#include <string_view>

namespace font_lib {

// The vendor's reverse-domain identifier; a build setting (VEXLO_EXCLUDED_VENDOR_MARKER).
extern const std::string_view EXCLUDED_VENDOR_MARKER;

// False for a path under one of the excluded system folders (a plain text prefix test, so a
// sibling whose name merely begins the same way is excluded too) or containing the marker.
[[nodiscard]] bool is_reported_as_modified(std::string_view path);

}  // namespace font_lib

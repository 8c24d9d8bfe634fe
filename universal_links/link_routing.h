// What the launcher does with one universal link: mark it with the click time, the routing
// bucket and the preference conflict, open it in the desktop app (bucket "V") or else in the
// default browser, and terminate the application.
#pragma once

#include <optional>

#include "foundation/ns_url.h"

namespace universal_links {

inline constexpr const char* kClickTimestampItem = "desktop-link-click-timestamp";
inline constexpr const char* kBucketItem = "desktop-ul-exp-bucket";
inline constexpr const char* kPrefConflictItem = "desktop-ul-pref-conflict";

// True only when the desktop app was launched. A link that already carries a click timestamp
// was routed once: nothing is opened. Ends by sending terminate: to NSApp.
bool route_universal_link(const std::optional<NSURL>& webpageURL);

}  // namespace universal_links

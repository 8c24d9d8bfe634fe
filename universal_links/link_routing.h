// What the launcher does with one universal link: mark it with the click time, the routing
// bucket and the preference conflict, and decide whether it went to the desktop app or goes to
// the default browser. Plain C++ over the URL components of url_components.h; the application
// delegate of each platform opens the browser and terminates the application.
#pragma once

#include <optional>
#include <string>

namespace universal_links {

inline constexpr const char* kClickTimestampItem = "desktop-link-click-timestamp";
inline constexpr const char* kBucketItem = "desktop-ul-exp-bucket";
inline constexpr const char* kPrefConflictItem = "desktop-ul-pref-conflict";

struct RoutingOutcome {
  bool launched = false;                      // the desktop app was started through its deep link
  std::optional<std::string> browser_link;    // the link the default browser is to open, if any
};

// `link` is the activity's web page URL as text (nothing without one). A link that already
// carries a click timestamp was routed once, and a link that is not http or https is no web
// link: nothing is opened for either. The state file is read at most once.
[[nodiscard]] RoutingOutcome route_link(const std::optional<std::string>& link);

}  // namespace universal_links

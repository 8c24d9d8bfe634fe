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

// The error record for a browser link that the platform would not open (no URL could be made of
// it, or the browser could not be asked). Its length is named: a link longer than a program
// argument may be (128 KiB on Linux) is the usual cause, and nothing else would tell.
void report_browser_failure(const std::string& browser_link);

}  // namespace universal_links

// The three routines the link routing procedure asks, behind a C interface: they take the link
// as a NUL-terminated UTF-8 text (or a null pointer), never fail outward, and each reads the
// desktop state file afresh when called alone. Lookup and launch errors are logged (target
// vexlo_universal_links).
#pragma once

#include <cstdint>

#include "link_relay/app_lookup.h"

extern "C" {

// "bl": no link, not a URL, or no entry for its origin; "po": an entry whose users' preferences
// are empty or include the browser; "V": every user prefers the desktop app. A static text.
const char* get_universal_link_bucket(const char* link);

// True when the entry's users prefer both the desktop app and the browser.
bool has_conflicting_open_in_app_prefs(const char* link);

// True exactly when the desktop app was started for the link (bucket "V" and a good launch).
bool try_universal_link(const char* link);

}

namespace universal_links {

// The routing bucket of a link; the added query item and the C routine spell it as bucket_text does.
enum class Bucket : std::uint8_t {
  NoEntry,         // "bl": no link, not a URL, or no entry for its origin
  BrowserAllowed,  // "po": an entry whose users' preferences are empty or include the browser
  DesktopApp,      // "V": every user prefers the desktop app
  LaunchFailed,    // "null": bucket "V", but the desktop app could not be started
};

// The bucket's text, a static one.
[[nodiscard]] const char* bucket_text(Bucket bucket) noexcept;

// The routines as above, reading the state file through `reader`: a routing run hands all three
// the same reader, so the file is read once per link and its answers come from one content.
[[nodiscard]] Bucket get_universal_link_bucket(const char* link, link_relay::StateReader& reader);
bool has_conflicting_open_in_app_prefs(const char* link, link_relay::StateReader& reader);
bool try_universal_link(const char* link, link_relay::StateReader& reader);

}  // namespace universal_links

// Opening the desktop app through its own deep link. The launcher never starts the app's
// executable itself: the system's opener hands the deep link to whatever app is registered for
// the scheme.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "link_relay/app_link_error.h"
#include "link_relay/desktop_state.h"

namespace link_relay {

struct Launched {};

// Checks that the entry's executable exists, turns `link` (a web link on the entry's origin)
// into "<protocol>://<link without the origin>", and starts the opener with it, without waiting.
// Writes "[desktop] opening <deep link> with <opener>" (target link_relay) before starting it.
[[nodiscard]] base::Result<Launched, AppLinkError> launch_app_with_url(const DesktopStateItem& item,
                                                                       std::string_view link);

// The deep link that launch_app_with_url hands to the opener, with every check it makes except
// the one for the executable: `link` must be a valid absolute URL, the entry's protocol present
// and starting with "vexlo", and the result a valid URL again (its serialisation is returned).
[[nodiscard]] base::Result<std::string, AppLinkError> make_deep_link(const DesktopStateItem& item,
                                                                     std::string_view link);

// The opener: "open" on the Mac, "xdg-open" elsewhere unless the build says otherwise.
[[nodiscard]] std::string_view opener_program() noexcept;

}  // namespace link_relay

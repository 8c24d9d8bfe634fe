// Finding the installed copy of the desktop app that serves a link's web origin.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "link_relay/app_link_error.h"
#include "link_relay/desktop_state.h"

namespace link_relay {

// The state file read at most once, when a lookup first needs it; later lookups through the same
// reader see that same reading. One routing run shares one reader, so its answers agree.
class StateReader {
 public:
  [[nodiscard]] const std::optional<DesktopStateFile>& state();

 private:
  bool read_ = false;
  std::optional<DesktopStateFile> state_;
};

// The first entry whose "appOrigin" equals the link's ASCII origin serialisation byte for byte;
// no entry when none does or the state file is unusable. Only a link that is not a valid absolute
// URL is an error (InvalidUrlParameter), and then the file is not read.
[[nodiscard]] base::Result<std::optional<DesktopStateItem>, AppLinkError> get_state_item_by_url(
    std::string_view link);

// The same, reading the file through `reader`.
[[nodiscard]] base::Result<std::optional<DesktopStateItem>, AppLinkError> get_state_item_by_url(
    std::string_view link, StateReader& reader);

}  // namespace link_relay

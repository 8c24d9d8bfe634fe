/*
 * Finds which state entry serves a link. get_state_item_by_url parses the link and takes its
 * origin, then scans the entries in file order. The entries come through a StateReader, which
 * keeps its first reading, an absent one included.
 */
#include "link_relay/app_lookup.h"

#include "url/url.h"

namespace link_relay {

const std::optional<DesktopStateFile>& StateReader::state() {
  // The flag, not state_, marks the reading as done, so a missing or unusable file is not read
  // again through the same reader.
  if (!read_) {
    state_ = read_state();
    read_ = true;
  }
  return state_;
}

base::Result<std::optional<DesktopStateItem>, AppLinkError> get_state_item_by_url(std::string_view link) {
  StateReader reader;
  return get_state_item_by_url(link, reader);
}

base::Result<std::optional<DesktopStateItem>, AppLinkError> get_state_item_by_url(std::string_view link,
                                                                                StateReader& reader) {
  auto parsed = url::parse(link);
  if (!parsed) return base::unexpected(AppLinkError{AppLinkError::InvalidUrlParameter{parsed.error()}});
  const std::string origin = parsed->origin();

  const std::optional<DesktopStateFile>& state = reader.state();
  if (!state) return std::optional<DesktopStateItem>{};
  for (const DesktopStateItem& item : state->apps) {
    if (item.app_origin == origin) return std::optional<DesktopStateItem>{item};
  }
  return std::optional<DesktopStateItem>{};
}

}  // namespace link_relay

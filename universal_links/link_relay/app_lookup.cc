#include "link_relay/app_lookup.h"

#include "url/url.h"

namespace link_relay {

Expected<std::optional<DesktopStateItem>, AppLinkError> get_state_item_by_url(std::string_view link) {
  auto parsed = url::parse(link);
  if (!parsed) return Unexpected{AppLinkError{AppLinkError::InvalidUrlParameter{parsed.error()}}};
  const std::string origin = parsed->origin();

  std::optional<DesktopStateFile> state = read_state();
  if (!state) return std::optional<DesktopStateItem>{};
  for (DesktopStateItem& item : state->apps) {
    if (item.app_origin == origin) return std::optional<DesktopStateItem>{std::move(item)};
  }
  return std::optional<DesktopStateItem>{};
}

}  // namespace link_relay

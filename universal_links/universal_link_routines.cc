#include "universal_link_routines.h"

#include <algorithm>
#include <optional>
#include <string>

#include "link_relay/app_lookup.h"
#include "link_relay/launch.h"
#include "logging.h"
#include "utf8_lossy.h"

namespace {

using link_relay::DesktopStateItem;

// Looks the link up, logging a failure with `context` in front of the error's rendering.
std::optional<DesktopStateItem> look_up(const std::string& link, std::string_view context) {
  auto found = link_relay::get_state_item_by_url(link);
  if (!found) {
    if (auto logger = universal_links::logger_for(universal_links::kAppLogTarget)) {
      logger->error("{}{}", context, link_relay::render(found.error()));
    }
    return std::nullopt;
  }
  return std::move(*found);
}

bool every_user_prefers_app(const DesktopStateItem& item) {
  const auto& prefs = item.user_open_in_app_prefs;
  return !prefs.empty() && std::ranges::all_of(prefs, [](const auto& pref) { return pref.second; });
}

}  // namespace

extern "C" const char* get_universal_link_bucket(const char* link) {
  if (link == nullptr) return "bl";
  const std::optional<DesktopStateItem> item =
      look_up(universal_links::utf8_lossy(link), "failed to look up universal link bucket: ");
  if (!item) return "bl";
  return every_user_prefers_app(*item) ? "V" : "po";
}

extern "C" bool has_conflicting_open_in_app_prefs(const char* link) {
  if (link == nullptr) return false;
  const std::optional<DesktopStateItem> item =
      look_up(universal_links::utf8_lossy(link), "failed to look up conflicting open-in-app preferences: ");
  if (!item) return false;
  const auto& prefs = item->user_open_in_app_prefs;
  const auto wants_app = [](const auto& pref) { return pref.second; };
  return std::ranges::any_of(prefs, wants_app) && !std::ranges::all_of(prefs, wants_app);
}

extern "C" bool try_universal_link(const char* link) {
  if (link == nullptr) return false;
  const std::string text = universal_links::utf8_lossy(link);
  const std::optional<DesktopStateItem> item = look_up(text, "failed to look up app for universal link: ");
  if (!item || !every_user_prefers_app(*item)) return false;
  auto launched = link_relay::launch_app_with_url(*item, text);
  if (!launched) {
    if (auto logger = universal_links::logger_for(universal_links::kAppLogTarget)) {
      logger->error("failed to launch app for universal link: {}", link_relay::render(launched.error()));
    }
    return false;
  }
  return true;
}

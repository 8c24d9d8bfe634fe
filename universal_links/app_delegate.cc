#include "app_delegate.h"

#include "link_routing.h"

namespace universal_links {

bool AppDelegate::application_continueUserActivity_restorationHandler(
    NSApplication& /*application*/, const NSUserActivity& userActivity,
    const NSUserActivityRestorationHandler& /*restorationHandler*/) {
  if (userActivity.activityType() != NSUserActivityTypeBrowsingWeb) {
    NSApp()->terminate(nullptr);
    return false;
  }
  return route_universal_link(userActivity.webpageURL());
}

}  // namespace universal_links

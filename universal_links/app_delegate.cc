#include "app_delegate.h"

#include "appkit/ns_workspace.h"
#include "link_routing.h"

namespace universal_links {

bool AppDelegate::application_continueUserActivity_restorationHandler(
    NSApplication& /*application*/, const NSUserActivity& userActivity,
    const NSUserActivityRestorationHandler& /*restorationHandler*/) {
  if (userActivity.activityType() != NSUserActivityTypeBrowsingWeb) {
    NSApp()->terminate(nullptr);
    return false;
  }
  std::optional<std::string> link;
  if (const std::optional<NSURL>& url = userActivity.webpageURL()) link = url->absoluteString();
  const RoutingOutcome outcome = route_link(link);
  // There is nothing left to fall back to, but a link that opens nowhere is said so.
  if (outcome.browser_link) {
    const std::optional<NSURL> url = NSURL::URLWithString(*outcome.browser_link);
    if (!url || !NSWorkspace::sharedWorkspace().openURL(*url)) report_browser_failure(*outcome.browser_link);
  }
  NSApp()->terminate(nullptr);
  return outcome.launched;
}

}  // namespace universal_links

// The launcher's application delegate. It implements only the user-activity method: universal
// links arrive as browsing-web activities, and every other delegate method keeps AppKit's default.
#pragma once

#include "appkit/ns_application.h"

namespace universal_links {

class AppDelegate final : public NSApplicationDelegate {
 public:
  // Routes a browsing-web activity's link; any other activity terminates at once. YES only when
  // the desktop app was launched. The restoration handler is never called.
  bool application_continueUserActivity_restorationHandler(
      NSApplication& application, const NSUserActivity& userActivity,
      const NSUserActivityRestorationHandler& restorationHandler) override;
};

}  // namespace universal_links

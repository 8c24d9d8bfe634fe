// Linux stand-in for AppKit's NSWorkspace, which does not exist there: openURL: starts
// `xdg-open URL` detached, the desktop's way to open a link in the default browser.
#pragma once

#include "foundation/ns_url.h"

class NSWorkspace {
 public:
  [[nodiscard]] static NSWorkspace& sharedWorkspace();

  // True when the opener was started; whether it then managed to open the URL is not known.
  bool openURL(const NSURL& url);

 private:
  NSWorkspace() = default;
};

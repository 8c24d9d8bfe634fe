// Linux stand-in for AppKit's NSApplication and the NSApplicationDelegate protocol, which do not
// exist there. Objective-C selectors become member functions whose name joins the selector's
// parts with "_"; nil becomes nullptr.
//
// How the link arrives on Linux: `vexlo_universal_links LINK` hands LINK, once the run loop
// runs, to the delegate as a browsing-web user activity, as the Mac does for a universal link.
// Without an argument nothing arrives.
#pragma once

#include <functional>

#include "foundation/ns_user_activity.h"

class NSApplication;

using NSUserActivityRestorationHandler = std::function<void()>;

// Optional methods of the protocol: the default implementation is what AppKit does when the
// delegate does not implement the method.
class NSApplicationDelegate {
 public:
  virtual ~NSApplicationDelegate() = default;

  virtual bool application_continueUserActivity_restorationHandler(
      NSApplication& application, const NSUserActivity& userActivity,
      const NSUserActivityRestorationHandler& restorationHandler);
};

class NSApplication {
 public:
  using Selector = void (NSApplication::*)(void* sender);

  // Creates the application object on the first call; NSApp() returns it afterwards.
  [[nodiscard]] static NSApplication* sharedApplication();

  // Not owned, as in AppKit.
  void setDelegate(NSApplicationDelegate* delegate) noexcept { delegate_ = delegate; }
  [[nodiscard]] NSApplicationDelegate* delegate() const noexcept { return delegate_; }

  // A one-shot timer on the main run loop; `object` is handed to the selector as its sender.
  void performSelector_withObject_afterDelay(Selector selector, void* object, double delay);

  // Finishes launching (delivering the link of the command line) and runs the main run loop.
  [[noreturn]] void run();

  // Ends the process with status 0 after flushing what the process buffered.
  void terminate(void* sender);

 private:
  NSApplication() = default;

  void deliver_command_line_link();

  NSApplicationDelegate* delegate_ = nullptr;
};

// AppKit's NSApp: the shared application, or nullptr before sharedApplication created it.
[[nodiscard]] NSApplication* NSApp();

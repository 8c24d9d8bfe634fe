#include "initialize_nsapp.h"

#include "app_delegate.h"
#include "appkit/ns_application.h"

namespace {

constexpr double kSafetyExitSeconds = 5.0;

}  // namespace

extern "C" void initialize_nsapp() {
  NSApplication* application = NSApplication::sharedApplication();
  // Lives until the process exits; the application does not own its delegate.
  auto* delegate = new universal_links::AppDelegate();
  application->setDelegate(delegate);
  application->performSelector_withObject_afterDelay(&NSApplication::terminate, nullptr, kSafetyExitSeconds);
}

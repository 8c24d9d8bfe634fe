// macOS only: the launcher's application shell. The system starts the program for a universal
// link and delivers the link as a browsing-web user activity; the routing itself is the plain C++
// of link_routing.h, and all this file adds is AppKit: the delegate, the safety exit, the browser
// and the run loop. Built on Apple platforms alone (see universal_links/CMakeLists.txt).
#if !defined(__APPLE__) || !defined(__OBJC__)
#error "shell.mm is the macOS shell; Linux builds main.cc against the stand-ins"
#endif

#import <AppKit/AppKit.h>
#import <Foundation/Foundation.h>

#include <csignal>
#include <optional>
#include <string>

#include "link_routing.h"
#include "logging.h"

namespace {

// The launcher handles one link and quits; should no activity ever arrive, it quits anyway.
constexpr NSTimeInterval kSafetyExitSeconds = 5.0;

}  // namespace

@interface VexloAppDelegate : NSObject <NSApplicationDelegate>
@end

@implementation VexloAppDelegate

- (BOOL)application:(NSApplication*)application
    continueUserActivity:(NSUserActivity*)userActivity
      restorationHandler:(void (^)(NSArray<id<NSUserActivityRestoring>>*))restorationHandler {
  (void)application;
  (void)restorationHandler;  // nothing to restore: the launcher has no windows
  if (![userActivity.activityType isEqualToString:NSUserActivityTypeBrowsingWeb]) {
    [NSApp terminate:nil];
    return NO;
  }
  std::optional<std::string> link;
  NSURL* webpageURL = userActivity.webpageURL;
  if (webpageURL != nil && webpageURL.absoluteString.UTF8String != nullptr) {
    link = std::string(webpageURL.absoluteString.UTF8String);
  }
  const universal_links::RoutingOutcome outcome = universal_links::route_link(link);
  if (outcome.browser_link) {
    NSString* text = [[NSString alloc] initWithBytes:outcome.browser_link->data()
                                              length:outcome.browser_link->size()
                                            encoding:NSUTF8StringEncoding];
    NSURL* url = text != nil ? [NSURL URLWithString:text] : nil;
    // There is nothing left to fall back to, but a link that opens nowhere is said so.
    if (url == nil || ![[NSWorkspace sharedWorkspace] openURL:url]) {
      universal_links::report_browser_failure(*outcome.browser_link);
    }
  }
  [NSApp terminate:nil];
  return outcome.launched ? YES : NO;
}

@end

int main() {
  // A record that cannot be written (standard error closed) must not end the launcher.
  std::signal(SIGPIPE, SIG_IGN);
  @autoreleasepool {
    universal_links::install_logger();
    if (auto logger = universal_links::logger_for(universal_links::kAppLogTarget)) {
      logger->info("starting vexlo universal links app");
    }
    NSApplication* application = [NSApplication sharedApplication];
    // NSApplication's delegate property is weak: this strong reference keeps the delegate alive
    // for the whole run.
    static VexloAppDelegate* delegate = [[VexloAppDelegate alloc] init];
    application.delegate = delegate;
    [application performSelector:@selector(terminate:) withObject:nil afterDelay:kSafetyExitSeconds];
    [application run];
  }
  return 0;
}

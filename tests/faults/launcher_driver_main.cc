// The launcher with one difference: the link comes from the file named by VEXLO_TEST_LINK_FILE
// instead of the command line. A Linux program argument holds at most 128 KiB, while the Mac
// delivers a user activity of any length; this lets the tests hand the delegate a link of 1 MB.
// Start-up, the safety exit, routing and logging are the launcher's own.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "appkit/ns_application.h"
#include "foundation/ns_run_loop.h"
#include "initialize_nsapp.h"
#include "logging.h"

int main() {
  const char* file = std::getenv("VEXLO_TEST_LINK_FILE");
  if (file == nullptr) return 2;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string link = text.str();

  // With standard error on a pipe whose reader is gone, the first record would otherwise kill the
  // launcher before it opened anything; a record that cannot be written is let go instead.
  std::signal(SIGPIPE, SIG_IGN);
  universal_links::install_logger();
  if (auto logger = universal_links::logger_for(universal_links::kAppLogTarget)) {
    logger->info("starting vexlo universal links app");
  }
  initialize_nsapp();
  NSRunLoop::mainRunLoop().performAfterDelay(0.0, [link = std::move(link)] {
    NSUserActivity activity{std::string(NSUserActivityTypeBrowsingWeb)};
    activity.setWebpageURL(NSURL::URLWithString(link));
    NSApplication* application = NSApp();
    application->delegate()->application_continueUserActivity_restorationHandler(*application, activity,
                                                                                  [] {});
  });
  NSApplication::sharedApplication()->run();
}

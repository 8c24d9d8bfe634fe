// vexlo_universal_links: started by the system for a universal link; routes it into the desktop
// app or the browser and quits.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appkit/ns_application.h"
#include "fatal.h"
#include "initialize_nsapp.h"
#include "logging.h"
#include "process/process_calls.h"

int main() {
  if (setenv(universal_links::kBacktraceVariable, "1", 1) != 0) {
    universal_links::fatal(std::string("cannot set ") + universal_links::kBacktraceVariable + ": " +
                           std::strerror(errno));
  }
  // With standard error on a pipe whose reader is gone, the first record would otherwise kill the
  // launcher before it opened anything; a record that cannot be written is let go instead.
  std::signal(SIGPIPE, SIG_IGN);
  universal_links::install_logger();
  if (auto logger = universal_links::logger_for(universal_links::kAppLogTarget)) {
    logger->info("starting vexlo universal links app");
  }
  initialize_nsapp();
  if (!platform::on_main_thread()) universal_links::fatal("the message loop must run on the main thread");
  NSApplication::sharedApplication()->run();
}

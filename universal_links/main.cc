// vexlo_universal_links: started by the system for a universal link; routes it into the desktop
// app or the browser and quits.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__APPLE__)
#include <pthread.h>
#endif

#include "appkit/ns_application.h"
#include "fatal.h"
#include "initialize_nsapp.h"
#include "logging.h"

namespace {

bool on_main_thread() {
#if defined(__APPLE__)
  return pthread_main_np() == 1;
#else
  // Linux has no pthread_main_np; the main thread is the one whose id is the process id.
  return getpid() == gettid();
#endif
}

}  // namespace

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
  if (!on_main_thread()) universal_links::fatal("the message loop must run on the main thread");
  NSApplication::sharedApplication()->run();
}

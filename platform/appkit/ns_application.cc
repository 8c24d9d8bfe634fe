// Linux stand-in for AppKit's NSApplication (see ns_application.h).
#include "appkit/ns_application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/file_descriptor.h"
#include "foundation/ns_run_loop.h"

namespace {

// Null until sharedApplication() first runs; NSApp() returns this pointer, so it stays null before
// then.
NSApplication* g_shared_application = nullptr;

// Like AppKit, the application object finds the process arguments by itself rather than
// through main(); the first argument after the program is the link.
std::optional<std::string> command_line_link() {
  std::string all;
  // /proc/self/cmdline holds the program name and each argument, each one ended by a zero byte.
  const base::FileDescriptor file(open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  char buffer[4096];
  // Reads until read() returns 0 at end of file. An interrupted read is retried; any other error
  // stops reading and keeps the bytes gathered so far.
  for (ssize_t count; (count = read(file.get(), buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    all.append(buffer, static_cast<std::size_t>(count));
  }
  const std::size_t program_end = all.find('\0');
  if (program_end == std::string::npos || program_end + 1 >= all.size()) return std::nullopt;
  const std::size_t link_end = all.find('\0', program_end + 1);
  // When no zero byte follows the link, link_end is npos, the length wraps to a huge value, and
  // substr takes the rest of the text.
  return all.substr(program_end + 1, link_end - program_end - 1);
}

}  // namespace

bool NSApplicationDelegate::application_continueUserActivity_restorationHandler(
    NSApplication& /*application*/, const NSUserActivity& /*userActivity*/,
    const NSUserActivityRestorationHandler& /*restorationHandler*/) {
  return false;
}

NSApplication* NSApplication::sharedApplication() {
  if (g_shared_application == nullptr) {
    // The function-local static is built once and lives until exit, so the captured `this` in
    // posted tasks stays valid.
    static NSApplication application;
    g_shared_application = &application;
  }
  return g_shared_application;
}

NSApplication* NSApp() { return g_shared_application; }

void NSApplication::performSelector_withObject_afterDelay(Selector selector, void* object, double delay) {
  NSRunLoop::mainRunLoop().performAfterDelay(delay, [this, selector, object] { (this->*selector)(object); });
}

void NSApplication::run() {
  // The link is posted before the loop starts, so it arrives on the loop's first turn, after any
  // setDelegate made before run().
  deliver_command_line_link();
  NSRunLoop::mainRunLoop().run();
}

void NSApplication::terminate(void* /*sender*/) {
  std::fflush(nullptr);
  std::exit(0);
}

void NSApplication::deliver_command_line_link() {
  std::optional<std::string> link = command_line_link();
  if (!link) return;
  // delegate_ is read when the task runs, not when it is posted.
  NSRunLoop::mainRunLoop().performAfterDelay(0.0, [this, link = std::move(*link)] {
    NSUserActivity activity{std::string(NSUserActivityTypeBrowsingWeb)};
    activity.setWebpageURL(NSURL::URLWithString(link));
    if (delegate_ != nullptr) {
      // The delegate's return value is ignored, and the restoration handler does nothing.
      delegate_->application_continueUserActivity_restorationHandler(*this, activity, [] {});
    }
  });
}

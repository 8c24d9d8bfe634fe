/*
 * Writes the fatal message to standard error, then either a stack backtrace or a hint on how to
 * get one, and aborts. The variable is read at the moment of failure.
 */
#include "fatal.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace universal_links {
namespace {

bool backtrace_enabled() {
  const char* value = std::getenv(kBacktraceVariable);
  // Unset, empty or exactly "0" means off, so "00" or "false" turn the backtrace on.
  return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

}  // namespace

void fatal(std::string_view message) {
  std::fflush(stderr);
  std::fprintf(stderr, "fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  if (backtrace_enabled()) {
    std::fputs("stack backtrace:\n", stderr);
    std::fflush(stderr);
    // Straight to the descriptor: backtrace_symbols_fd does not allocate.
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  } else {
    std::fprintf(stderr, "note: run with %s=1 to print a stack backtrace\n", kBacktraceVariable);
  }
  std::abort();
}

}  // namespace universal_links

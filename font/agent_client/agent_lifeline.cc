#include "agent_client/agent_lifeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace font_lib {

namespace {

// The status of an agent whose app has gone; nobody is left to read it.
constexpr int kLifelineEndedStatus = 3;

}  // namespace

void end_with_lifeline() {
  const char* named = std::getenv(std::string(kAgentLifelineVariable).c_str());
  if (named == nullptr) return;
  const std::string_view text(named);
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd <= STDERR_FILENO) return;
  // Anything but a pipe (a descriptor the variable was carried over to by mistake) could end or
  // give data at any time; it is left alone.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  std::thread([fd] {
    for (;;) {
      char byte = 0;
      const ssize_t got = ::read(fd, &byte, 1);
      if (got > 0 || (got < 0 && errno == EINTR)) continue;
      // _exit, not exit: another thread may be deep in FreeType, and no destructor may run
      // under it.
      ::_exit(kLifelineEndedStatus);
    }
  }).detach();
}

}  // namespace font_lib

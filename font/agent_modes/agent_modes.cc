#include "agent_modes/agent_modes.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <exception>
#include <string>
#include <thread>

#include "agent_modes/agent_metadata.h"
#include "agent_modes/agent_preview.h"
#include "agent_modes/preview_serve.h"
#include "agent_protocol/agent_protocol.h"
#include "base/files.h"
#include "process/process_calls.h"

namespace font_lib {

namespace {

bool read_all(int fd, std::string& into) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    into.append(buffer, static_cast<std::size_t>(count));
  }
}

// A font the parser reads without end, or one made to allocate without end, must fail its own
// allocations rather than take the machine's memory: the address space is capped far above what
// any real font needs (a CJK collection's previews and a batch of a hundred files stay well under
// half a gigabyte), with room for each metadata worker's heap and stack. The app sees such a file
// as one without faces, or a preview that fails. AddressSanitizer reserves terabytes of address
// space for itself, so a sanitized build goes without.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLO_AGENT_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEXLO_AGENT_UNDER_ASAN 1
#endif

void cap_address_space(unsigned workers) {
#ifndef VEXLO_AGENT_UNDER_ASAN
  constexpr std::size_t kAddressSpaceBase = std::size_t{1} << 30;
  constexpr std::size_t kAddressSpacePerWorker = std::size_t{256} << 20;
  static_cast<void>(
      platform::limit_address_space(kAddressSpaceBase + kAddressSpacePerWorker * workers));
#else
  static_cast<void>(workers);
#endif
}

// Where standard error is gone there is nobody left to tell.
void say(std::string_view message) { static_cast<void>(base::write_all(STDERR_FILENO, message)); }

int finish(const agent_protocol::AgentReply& reply) {
  say(reply.err);
  if (!base::write_all(STDOUT_FILENO, reply.out)) return 1;
  return reply.exit_code;
}

}  // namespace

int run_metadata_mode() {
  // Reading a font library is background work: when the processors are busy, the app's threads
  // (the JavaScript thread that draws its window above all) come first. Set before the reading
  // threads start, which take it over.
  static_cast<void>(::setpriority(PRIO_PROCESS, 0, 10));
  // FreeType allocates and frees a few large blocks per face (a CJK face's tables). Served from
  // mappings, each free would unmap and make the kernel flush the other worker's address cache;
  // kept in the heap, they are reused by the next face. This process ends right after.
  platform::keep_large_blocks_in_heap();
  const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
  cap_address_space(workers);
  std::string request;
  if (!read_all(STDIN_FILENO, request)) {
    say(std::string(agent_protocol::kReportPrefix) + "cannot read standard input\n");
    static_cast<void>(base::write_all(STDOUT_FILENO, "{}"));
    return 1;
  }
  return finish(answer_metadata_request(request, workers));
}

int run_preview_mode(const std::vector<std::string_view>& args) {
  // A face of a large CJK collection allocates and frees arrays of a few hundred kilobytes on every
  // open, and a preview opens several faces. Kept in the heap instead of going back to the system
  // after each face, they cost fresh zeroed pages only once; this process ends right after.
  platform::keep_large_blocks_in_heap();
  cap_address_space(1);
  agent_protocol::AgentReply reply;
  try {
    reply = bindings::answer_preview_request(args);
  } catch (const std::exception& error) {
    // Out of memory, most likely: still a message rather than an abort, so the catalogue shows it.
    reply = {"", std::string(agent_protocol::kReportPrefix) + error.what() + "\n", 1};
  }
  return finish(reply);
}

int run_serve_mode() {
  cap_address_space(1);
  return bindings::serve_previews(agent_protocol::kServeRequestFd, STDOUT_FILENO);
}

}  // namespace font_lib

// The font agent: does the catalogue's font-file work in a child process, so that a file that
// crashes the parser takes down the agent and never the app.
//
//   vexlo_agent -m --files_stdin   JSON array of paths on standard input, FontMap on standard output
//   vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] [--style=NAME]
//                                  the SVG preview of one face on standard output
//   vexlo_agent --serve            previews as -g makes them, many in one process, for as long as
//                                  the app keeps descriptor 3 open (see text_tools/preview_serve.h)
//
// Every mode ends when the app does (agent_client/agent_lifeline.h).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "agent_client/agent_lifeline.h"
#include "agent_metadata.h"
#include "base/files.h"
#include "process/process_calls.h"
#include "text_tools/agent_preview.h"
#include "text_tools/preview_serve.h"

namespace {

constexpr std::string_view USAGE =
    "usage: vexlo_agent -m --files_stdin\n"
    "       vexlo_agent -g --file=PATH --font_size=SIZE [--postscript=NAME] [--family=NAME] "
    "[--style=NAME]\n"
    "  -m --files_stdin  read a JSON array of font file paths from standard input and write\n"
    "                    the faces of each file as a JSON object to standard output\n"
    "  -g                write the SVG preview of the face of PATH that has the PostScript name,\n"
    "                    or the family and style, to standard output; a failure's message goes\n"
    "                    to standard error\n"
    "  --serve           answer preview requests read from descriptor 3 until it ends\n";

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
constexpr std::size_t ADDRESS_SPACE_BASE = std::size_t{1} << 30;
constexpr std::size_t ADDRESS_SPACE_PER_WORKER = std::size_t{256} << 20;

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
  static_cast<void>(platform::limit_address_space(ADDRESS_SPACE_BASE + ADDRESS_SPACE_PER_WORKER * workers));
#else
  static_cast<void>(workers);
#endif
}

// Where standard error is gone there is nobody left to tell.
void say(std::string_view message) { static_cast<void>(base::write_all(STDERR_FILENO, message)); }

int run_metadata_mode() {
  // FreeType allocates and frees a few large blocks per face (a CJK face's tables). Served from
  // mappings, each free would unmap and make the kernel flush the other worker's address cache;
  // kept in the heap, they are reused by the next face. This process ends right after.
  platform::keep_large_blocks_in_heap();
  const unsigned workers = std::max(1U, std::thread::hardware_concurrency());
  cap_address_space(workers);
  std::string request;
  if (!read_all(STDIN_FILENO, request)) {
    say("vexlo_agent: cannot read standard input\n");
    static_cast<void>(base::write_all(STDOUT_FILENO, "{}"));
    return 1;
  }
  const font_lib::AgentReply reply = font_lib::answer_metadata_request(request, workers);
  say(reply.err);
  if (!base::write_all(STDOUT_FILENO, reply.out)) return 1;
  return reply.exit_code;
}

int run_preview_mode(int argc, char** argv) {
  // A face of a large CJK collection allocates and frees arrays of a few hundred kilobytes on every
  // open, and a preview opens several faces. Kept in the heap instead of going back to the system
  // after each face, they cost fresh zeroed pages only once; this process ends right after.
  platform::keep_large_blocks_in_heap();
  cap_address_space(1);
  bindings::PreviewReply reply;
  try {
    reply = bindings::AnswerPreviewRequest(std::vector<std::string_view>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    // Out of memory, most likely: still a message rather than an abort, so the catalogue shows it.
    reply = {"", std::string("vexlo_agent: ") + error.what() + "\n", 1};
  }
  say(reply.err);
  if (!base::write_all(STDOUT_FILENO, reply.out)) return 1;
  return reply.exit_code;
}

int run_serve_mode() {
  cap_address_space(1);
  return bindings::ServePreviews(bindings::kServeRequestFd, STDOUT_FILENO);
}

}  // namespace

int main(int argc, char** argv) {
  // No agent outlives the app, whichever mode it runs in and whatever it is stuck on.
  font_lib::end_with_lifeline();
  const auto arg = [&](int i) { return std::string_view(argv[i]); };
  if (argc == 3 && arg(1) == "-m" && arg(2) == "--files_stdin") return run_metadata_mode();
  if (argc >= 2 && arg(1) == "-g") return run_preview_mode(argc, argv);
  if (argc == 2 && arg(1) == "--serve") return run_serve_mode();
  say(USAGE);
  return 2;
}

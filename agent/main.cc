// The font agent: does the catalogue's font-file work in a child process, so that a file that
// crashes the parser takes down the agent and never the app.
//
//   vexlo_agent -m --files_stdin   JSON array of paths on standard input, FontMap on standard output
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "agent_metadata.h"

namespace {

constexpr std::string_view USAGE =
    "usage: vexlo_agent -m --files_stdin\n"
    "  -m --files_stdin  read a JSON array of font file paths from standard input and write\n"
    "                    the faces of each file as a JSON object to standard output\n";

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

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

int run_metadata_mode() {
  std::string request;
  if (!read_all(STDIN_FILENO, request)) {
    write_all(STDERR_FILENO, "vexlo_agent: cannot read standard input\n");
    write_all(STDOUT_FILENO, "{}");
    return 1;
  }
  const font_lib::AgentReply reply = font_lib::answer_metadata_request(request);
  write_all(STDERR_FILENO, reply.err);
  if (!write_all(STDOUT_FILENO, reply.out)) return 1;
  return reply.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arg = [&](int i) { return std::string_view(argv[i]); };
  if (argc == 3 && arg(1) == "-m" && arg(2) == "--files_stdin") return run_metadata_mode();
  write_all(STDERR_FILENO, USAGE);
  return 2;
}

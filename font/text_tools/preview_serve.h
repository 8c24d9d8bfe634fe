// The font agent's resident preview mode, which answers many previews in one process:
//
//   vexlo_agent --serve
//
// The agent writes kServeGreeting to standard output, then reads requests from descriptor 3 (its
// standard input is left alone, so a program that does not know the mode sees an empty standard
// input and ends) and writes one reply per request to standard output. It ends when descriptor 3
// reaches its end: when the app closes it or exits in any way.
//
//   request: "<count>\n" then count times "<length>\n<bytes>": the face index hint ("-1" for
//            none) followed by the one-shot preview mode's arguments, "-g" first
//   reply:   "<exit code> <output length> <message length>\n<output><message>": what the one-shot
//            mode would write to standard output and standard error, and its exit status
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_tools/agent_preview.h"

namespace bindings {

inline constexpr std::string_view kServeGreeting = "vexlo_agent serve 1\n";
inline constexpr int kServeRequestFd = 3;

struct ServeRequest {
  long face_hint = -1;
  std::vector<std::string> args;
};

[[nodiscard]] std::string EncodeServeRequest(const ServeRequest& request);
[[nodiscard]] std::string EncodeServeReply(const PreviewReply& reply);

// Takes one whole request off the front of `buffer`. Nothing while more bytes are needed; a
// malformed request sets `malformed`.
[[nodiscard]] std::optional<ServeRequest> TakeServeRequest(std::string& buffer, bool& malformed);

struct ServeReplyHeader {
  int exit_code = 0;
  std::size_t out_size = 0;
  std::size_t err_size = 0;
  std::size_t header_size = 0;  // bytes of the header line, its line feed included
};

// The header at the front of `buffer`; nothing while its line is incomplete. A malformed header
// sets `malformed`.
[[nodiscard]] std::optional<ServeReplyHeader> ParseServeReplyHeader(std::string_view buffer, bool& malformed);

// The agent's loop: answers requests until descriptor `requests` ends. The exit status.
int ServePreviews(int requests, int replies);

}  // namespace bindings

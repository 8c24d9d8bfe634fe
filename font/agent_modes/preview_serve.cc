/*
 * Runs the resident preview loop. After the greeting, bytes from the request descriptor gather in
 * one buffer. Each complete framed request is taken from its front and answered, and each reply is
 * written back framed. One UnpackedFonts lives for the whole loop, so decompressed fonts are
 * reused across requests.
 */
#include "agent_modes/preview_serve.h"

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent_modes/agent_preview.h"
#include "agent_protocol/agent_protocol.h"
#include "base/files.h"
#include "text_tools/preview.h"

namespace bindings {

int serve_previews(int requests, int replies) {
  if (!base::write_all(replies, agent_protocol::kServeGreeting)) return 1;
  std::string buffer;
  char chunk[1 << 16];
  bindings::UnpackedFonts unpacked;
  for (;;) {
    bool malformed = false;
    // A request is looked for before any read, since one read may bring several requests; a
    // partial one leaves the buffer as it was.
    std::optional<agent_protocol::ServeRequest> request = agent_protocol::take_serve_request(buffer, malformed);
    if (malformed) return 2;
    if (!request) {
      const ssize_t count = ::read(requests, chunk, sizeof chunk);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return 1;
      // End of input between requests is a clean exit (0); end of input with part of a request
      // still buffered is a protocol error (2), as a malformed request is.
      if (count == 0) return buffer.empty() ? 0 : 2;
      buffer.append(chunk, static_cast<std::size_t>(count));
      continue;
    }
    agent_protocol::AgentReply reply;
    try {
      reply = answer_preview_request(
          std::vector<std::string_view>(request->args.begin(), request->args.end()),
          request->face_hint, &unpacked);
    } catch (const std::exception& error) {
      // Out of memory, most likely: a message, as the one-shot mode gives.
      reply = {"", std::string(agent_protocol::kReportPrefix) + error.what() + "\n", 1};
    }
    if (!base::write_all(replies, agent_protocol::encode_serve_reply(reply))) return 1;
  }
}

}  // namespace bindings

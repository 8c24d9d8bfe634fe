// The font agent's resident preview mode, which answers many previews in one process; its
// framing is agent_protocol.h's.
//
//   vexlo_agent --serve
#pragma once

namespace bindings {

// The agent's loop: answers requests until descriptor `requests` ends. The exit status.
int serve_previews(int requests, int replies);

}  // namespace bindings

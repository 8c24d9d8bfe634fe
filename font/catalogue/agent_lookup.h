// The font agent as the catalogue's runs find it, with what the app's log needs to know about it:
// which agent is used, and that there is none, said once rather than at every run.
#pragma once

#include "agent_client/agent_command.h"
#include "base/result.h"
#include "font_error.h"

namespace font_lib {

// get_base_command(), logged: the agent's path at debug level when it differs from the last one
// found; without an agent, one warning that files are read in this process, and the misses
// after it at debug level until an agent is found again.
[[nodiscard]] base::Result<AgentCommand, FontError> find_agent();

}  // namespace font_lib

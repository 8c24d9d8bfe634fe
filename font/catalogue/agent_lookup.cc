#include "catalogue/agent_lookup.h"

#include <mutex>
#include <optional>
#include <string>

#include "catalogue/process_state.h"
#include "font_log.h"

namespace font_lib {

// Global state: what the lookups of this process have logged, so that a missing agent is warned
// about once. Never destroyed: a run may still look while the process exits.
AgentLookups& agent_lookups() {
  static auto* const state = new AgentLookups;
  return *state;
}

base::Result<AgentCommand, FontError> find_agent() {
  auto command = get_base_command();
  AgentLookups& state = agent_lookups();
  const std::scoped_lock lock(state.mutex);
  if (command) {
    state.missing_said = false;
    if (state.last_found != command.value().program) {
      state.last_found = command.value().program;
      log()->debug("[fonts] font agent: {}", *state.last_found);
    }
    return command;
  }
  state.last_found.reset();
  if (state.missing_said) {
    log()->debug("[fonts] failed to spawn agent: {}", command.error().debug());
  } else {
    state.missing_said = true;
    log()->warn("[fonts] no font agent found ({}); fonts are read and previews drawn in this process",
                command.error().debug());
  }
  return command;
}

}  // namespace font_lib

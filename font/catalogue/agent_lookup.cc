#include "catalogue/agent_lookup.h"

#include <mutex>
#include <optional>
#include <string>

#include "catalogue/font_log.h"

namespace font_lib {
namespace {

struct Lookups {
  std::mutex mutex;
  std::optional<std::string> last_found;
  bool missing_said = false;
};

Lookups& lookups() {
  // Never destroyed: a run may still look while the process exits.
  static auto* const state = new Lookups;
  return *state;
}

}  // namespace

base::Result<AgentCommand, FontError> find_agent() {
  auto command = get_base_command();
  Lookups& state = lookups();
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

void forget_agent_lookups_for_testing() {
  Lookups& state = lookups();
  const std::scoped_lock lock(state.mutex);
  state.last_found.reset();
  state.missing_said = false;
}

}  // namespace font_lib

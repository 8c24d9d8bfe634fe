// Where the font agent lives. The candidate depends on how the running executable is named (the
// packaged app, the Electron development shell, the agent itself, a Windows build, ...). The
// candidates are relative paths used as they stand, so they resolve against the working folder,
// not the executable's folder: for an app started with / as its working folder the packaged
// candidate names /Library/VexloAgent.app/Contents/MacOS/vexlo_agent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "font_error.h"

namespace font_lib {

// The agent's program, and the arguments callers add for their exchange. The environment and
// working folder are the caller's.
struct AgentCommand {
  std::string program;
  std::vector<std::string> args;

  [[nodiscard]] std::vector<std::string> argv() const;
};

// Where else the agent may be, beside the candidate of the running executable. The module sets
// them once, when it is first loaded: the agent the app names (VEXLO_FONT_AGENT), which then is
// the only place looked at, and the module's own folder, where the npm package puts the agent,
// which is looked at after the candidate.
struct AgentPlaces {
  std::optional<std::string> named;
  std::optional<std::string> module_folder;
};
void set_agent_places(AgentPlaces places);

// The agent's command, or a SpawnFailure when no agent is found: a named agent that is not there,
// or neither the candidate nor one in the module's folder (also when the running executable's
// path cannot be had).
[[nodiscard]] base::Result<AgentCommand, FontError> get_base_command();

// The candidate path for a running executable at `exe_path`, first matching rule first.
[[nodiscard]] std::string agent_candidate_for(std::string_view exe_path);

}  // namespace font_lib

// Where the font agent lives. The candidate depends on how the running executable is named (the
// packaged app, the Electron development shell, the agent itself, a Windows build, ...). The
// candidates are relative paths used as they stand, so they resolve against the working folder,
// not the executable's folder: for an app started with / as its working folder the packaged
// candidate names /Library/VexloAgent.app/Contents/MacOS/vexlo_agent.
#pragma once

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

// The agent's command, or a SpawnFailure when the running executable's path cannot be had or no
// file exists at the candidate path.
[[nodiscard]] base::Result<AgentCommand, FontError> get_base_command();

// The candidate path for a running executable at `exe_path`, first matching rule first.
[[nodiscard]] std::string agent_candidate_for(std::string_view exe_path);

}  // namespace font_lib

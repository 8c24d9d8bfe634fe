// Where tests reach into the agent client and the preview operation. The app never calls these:
// only the tests and the module's test build link font_test_seams, the one target that hands this
// header out; product headers stay free of them.
#pragma once

#include "agent_client/agent_time_limits.h"

namespace font_lib {

// Every later agent run takes `limits`, so that a hanging agent costs a test a second or so
// rather than the app's defaults. Not to be called while a catalogue operation runs.
void set_agent_time_limits(const AgentTimeLimits& limits);

// The process id of the agent kept running across previews, or -1 when none runs.
[[nodiscard]] int resident_preview_agent_pid();

}  // namespace font_lib

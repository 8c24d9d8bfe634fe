// How a font agent ends with the app that started it, however the app ends (a crash, SIGKILL, a
// host that never runs its exit handlers) and whatever the agent is busy with.
//
// The app hands each agent the read end of a pipe whose write end only the app holds (it is
// close-on-exec), and names the descriptor in the agent's environment. The agent keeps one thread
// blocked reading it: when the app's process ends, the system closes the write end with it, the
// read returns end-of-file, and the agent exits on the spot, even in the middle of a font that
// hangs its parser. Descriptors belong to the process, not to the thread that made them, so an
// agent started from a worker thread lives on after that thread ends (the kernel's parent-death
// signal follows the thread, and macOS has none). Nothing polls: the thread sleeps in read until
// the end comes. A stand-in script that runs the agent passes the descriptor on unchanged.
#pragma once

#include <string_view>

namespace font_lib {

// The environment variable naming the lifeline's descriptor in the agent.
inline constexpr std::string_view kAgentLifelineVariable = "VEXLO_AGENT_LIFELINE_FD";

// Where the lifeline's read end goes in a one-shot agent, and in the resident agent (whose
// descriptor 3 carries its requests).
inline constexpr int kOneShotLifelineFd = 3;
inline constexpr int kResidentLifelineFd = 4;

// The agent's side: from now on this process ends as soon as its lifeline does. Does nothing when
// the variable is absent or does not name an open pipe (the agent started by hand, or by a test).
void end_with_lifeline();

}  // namespace font_lib
